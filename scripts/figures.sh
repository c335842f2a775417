#!/usr/bin/env bash
# The speed figures of the README: a Release build in build-rel/, the preload probe that times
# every frame and present of the real game, then tools/figures/figures.py (start-up under Xvfb;
# the intro's frame rate; the frame intervals and the processor use on the menu, in a minute of
# play and paused, in a window and in full screen, on a bare X server and under openbox when it
# is installed; the size of that game's replay; the game, frame, mixer and blit benchmarks).
# Writes docs/frame-intervals.svg and docs/figures.md.
# usage: scripts/figures.sh [BUILD-DIR] [--quick]   (default build-rel; --quick: the window on a
#        bare X server only)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-rel
if [ $# -gt 0 ] && [ "$1" != --quick ]; then build=$1; shift; fi
scripts/deps.sh test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRINWICK_TESTS=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target brinwick game_assets game_bench shell_frame_bench mixer_bench graphics_bench
mkdir -p "$build/figures"
cc -shared -fPIC -O2 -Wall -Wextra -Werror tools/figures/present_probe.c -o "$build/figures/present_probe.so" \
  $(pkg-config --cflags sdl2) -ldl -lpthread
python3 tools/figures/figures.py "$build" "$PWD/$build/figures/present_probe.so" docs "$@"
