#!/usr/bin/env bash
# The speed figures of the README: a Release build in build-rel/, the preload probe that times
# every frame and present of the real game, then tools/figures/figures.py (start-up under Xvfb;
# the intro's frame rate; the frame intervals and the processor use on the menu, in a minute of
# play and paused, in a window and in full screen, on a bare X server and under openbox when it
# is installed; the size of that game's replay; the game, frame, mixer and blit benchmarks).
# Writes docs/frame-intervals.svg and docs/figures.md.
# usage: scripts/figures.sh [BUILD-DIR] [--quick]   (default build-rel; --quick: the window on a
#        bare X server only)
#        scripts/figures.sh [BUILD-DIR] --pace [RUNS]   the game's pace from outside beside a bare
#        loop with the same gate (tools/figures/pace.py), as a share of that floor, with the load
#        and steal time: an 800 x 600 window on a bare X server, full screen at 1920 x 1080 under
#        openbox (when installed), and two cores shared with four busy loops.
#        scripts/figures.sh [BUILD-DIR] --startup [RUNS [--other GAME-DIR]]   start-up to the first
#        drawn frame against a trivial SDL program (tools/figures/startup.py), interleaved, RUNS of
#        each (default 10); with --other, another build's game folder (say an earlier commit's) in
#        the same rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-rel
if [ $# -gt 0 ] && [[ "$1" != --* ]]; then build=$1; shift; fi
scripts/deps.sh test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRINWICK_TESTS=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target brinwick game_assets game_bench shell_frame_bench mixer_bench graphics_bench
mkdir -p "$build/figures"
cc -shared -fPIC -O2 -Wall -Wextra -Werror tools/figures/present_probe.c -o "$build/figures/present_probe.so" \
  $(pkg-config --cflags sdl2) -ldl -lpthread
if [ "${1:-}" = --startup ]; then
  cc -O2 -Wall -Wextra -Werror tools/figures/first_frame.c -o "$build/figures/first_frame" $(pkg-config --cflags --libs sdl2)
  python3 tools/figures/startup.py "$build/game" "$build/figures/first_frame" "$build/figures/present_probe.so" \
    --runs "${2:-10}" "${@:3}"
  exit 0
fi
if [ "${1:-}" = --pace ]; then
  runs=${2:-3}
  cc -O2 -Wall -Wextra -Werror tools/figures/floor_loop.c -o "$build/figures/floor_loop"
  game=$build/game floor=$build/figures/floor_loop
  echo "window 800 x 600, bare X server:"
  python3 tools/figures/pace.py "$game" "$floor" --runs "$runs"
  if command -v openbox >/dev/null; then
    echo "full screen 1920 x 1080, openbox:"
    python3 tools/figures/pace.py "$game" "$floor" --runs "$runs" --screen 1920x1080 --wm --fullscreen
  fi
  echo "window, two cores shared with four busy loops:"
  python3 tools/figures/pace.py "$game" "$floor" --runs "$runs" --cores 0,1 --load 4
  exit 0
fi
python3 tools/figures/figures.py "$build" "$PWD/$build/figures/present_probe.so" docs "$@"
