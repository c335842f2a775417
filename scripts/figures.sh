#!/usr/bin/env bash
# The speed figures of the README: a Release build in build-rel/, the preload probe that times
# every present of the real game, then tools/figures/figures.py (start-up under Xvfb, frame
# intervals over a minute of play, the game, mixer and blit benchmarks). Writes
# docs/frame-intervals.svg and docs/figures.md.
# usage: scripts/figures.sh [BUILD-DIR]   (default build-rel)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
scripts/deps.sh test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRINWICK_TESTS=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target brinwick game_assets game_bench mixer_bench graphics_bench
mkdir -p "$build/figures"
cc -shared -fPIC -O2 -Wall -Wextra -Werror tools/figures/present_probe.c -o "$build/figures/present_probe.so" \
  $(pkg-config --cflags sdl2) -ldl
python3 tools/figures/figures.py "$build" "$PWD/$build/figures/present_probe.so" docs
