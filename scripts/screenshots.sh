#!/usr/bin/env bash
# Regenerates the README's pictures, docs/menu.png and docs/fight.png, with the headless runner
# of a build: the main menu, and the busiest of a series of frames from two minutes of play
# (the one whose PNG is largest, that is with the most on screen).
# usage: scripts/screenshots.sh [BUILD-DIR]   (default build/, as ./play makes it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runner=$build/tools/headless/brinwick-headless
if [ ! -x "$runner" ] || [ ! -f "$build/game/Data/Data.pp" ]; then
  echo "screenshots.sh: build $build first (cmake --build $build --target brinwick-headless brinwick)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/game" "$work/game"
rm -f "$work/game/Config.cfg"
{
  echo "seed 7"
  echo "key Space"   # past the intro
  echo "wait 300"
  echo "shot $work/menu.png"
  echo "key Enter"   # Start game
  echo "wait 500"
  echo "hold LCtrl"
  for i in $(seq 1 60); do
    # Sweep across the harbour and switch guns now and then, firing all the while.
    echo "hold Left"; echo "wait 700"; echo "release Left"
    echo "hold Right"; echo "wait 700"; echo "release Right"
    if [ $((i % 10)) -eq 0 ]; then echo "key Space"; fi
    echo "shot $work/fight-$i.png"
  done
  echo "state"
} >"$work/script"
"$runner" -C "$work/game" "$work/script"
mkdir -p docs
cp "$work/menu.png" docs/menu.png
cp "$(ls -S "$work"/fight-*.png | head -1)" docs/fight.png
echo "wrote docs/menu.png and docs/fight.png (from $(basename "$(ls -S "$work"/fight-*.png | head -1)"))"
