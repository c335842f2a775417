#!/usr/bin/env bash
# Plays the same long script on the headless runners of two builds and compares what they did:
# the state line after every step and a screenshot of every screen and of the game every few
# seconds, byte for byte. For a change that must not change what a player sees (a rename, a
# reformat, a move of code), run it with a build from before and one from after.
# usage: scripts/same-behaviour.sh BUILD-BEFORE BUILD-AFTER
# Exit status 0 when both runs wrote the same lines and the same pictures; 1 with the first
# difference otherwise; 2 when a build is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: scripts/same-behaviour.sh BUILD-BEFORE BUILD-AFTER" >&2
  exit 2
fi
for build in "$1" "$2"; do
  if [ ! -x "$build/tools/headless/brinwick-headless" ] || [ ! -f "$build/game/Data/Data.pp" ]; then
    echo "same-behaviour.sh: build $build first (its brinwick-headless and game folder)" >&2
    exit 2
  fi
done
work=$(mktemp -d)
[ -n "${SAME_BEHAVIOUR_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

# Menu items, dialog buttons and rows as frame pixels (the pictures' places).
click() { echo "move $1 $2"; echo "wait 60"; echo "click $1 $2"; echo "wait 250"; look; }
n=0
look() {
  n=$((n + 1))
  echo "state"
  echo "shot shots/$(printf %04d "$n").png"
}
{
  echo "seed 11"
  echo "wait 100"; look          # the intro
  echo "wait 1500"; look         # its slide
  echo "key Space"; echo "wait 400"; look   # the menu
  click 300 250                  # Options
  click 457 235                  # full screen
  click 269 236                  # windowed
  click 266 305                  # music off
  click 194 306                  # music on
  click 275 375                  # sound off
  click 202 375                  # sound on
  click 80 570                   # back
  click 350 308                  # High scores
  click 460 535                  # clear the table
  click 485 360                  # no
  click 80 570                   # back
  click 270 366                  # Help, its first page
  for _ in 1 2 3 4 5 6; do click 500 521; done   # every page, then past the last
  for _ in 1 2; do click 100 522; done
  click 80 570                   # back
  click 270 477                  # Exit
  click 485 360                  # no
  echo "key Up"; echo "key Down"; echo "wait 200"; look   # the keys walk the menu
  click 360 190                  # Start game
  echo "wait 1500"; look
  echo "hold LCtrl"
  for i in $(seq 1 90); do
    # Sweep across the harbour, aim now and then and switch guns, firing all the while.
    echo "hold Left"; echo "wait 600"; echo "release Left"
    echo "hold Right"; echo "wait 600"; echo "release Right"
    if [ $((i % 7)) -eq 0 ]; then echo "hold Up"; echo "wait 150"; echo "release Up"; fi
    if [ $((i % 11)) -eq 0 ]; then echo "hold Down"; echo "wait 150"; echo "release Down"; fi
    if [ $((i % 10)) -eq 0 ]; then echo "key Space"; fi
    if [ $((i % 30)) -eq 0 ]; then echo "key P"; echo "wait 300"; look; echo "key P"; fi
    if [ $((i % 45)) -eq 0 ]; then echo "key Escape"; echo "wait 300"; look; echo "key Escape"; fi
    echo "mouse 3 -2"
    look
  done
  echo "release LCtrl"
  echo "key Escape"; echo "wait 300"; look   # the quit dialog
  click 316 360                  # yes: back to the menu
  # A second game, firing from where the ship stands until the last ship is lost.
  click 360 190
  echo "hold LCtrl"
  for _ in $(seq 1 60); do echo "wait 3000"; look; done
  echo "release LCtrl"
  echo "wait 6000"; look         # the end of the game: the name entry when the score made the table
  for k in B R I N; do echo "key $k"; done
  echo "wait 200"; look
  click 305 360                  # Ok
  echo "wait 500"; look          # send the score?
  click 316 360                  # yes: "Please wait...", then the server cannot be reached
  echo "wait 2000"; look
  click 305 360
  echo "wait 500"; look
  echo "event deactivate"; echo "wait 300"; look
  echo "event activate"; echo "wait 300"; look
  echo "alt Enter"; echo "wait 500"; look
  echo "alt Enter"; echo "wait 500"; look
} >"$work/script"

status=0
for side in before after; do
  build=$1
  [ "$side" = after ] && build=$2
  cp -r "$build/game" "$work/$side"
  rm -f "$work/$side/Config.cfg"
  rm -rf "$work/$side/replays"
  mkdir -p "$work/$side/shots"
  # Port 9 (discard) on loopback: nothing listens, so the score is refused at once.
  "$build/tools/headless/brinwick-headless" -C "$work/$side" --web-host 127.0.0.1:9 "$work/script" \
    >"$work/$side.out" 2>"$work/$side.err" || echo "$side: the runner ended with status $?" >>"$work/$side.out"
done
screens=$(grep -o 'screen=[0-9]*' "$work/before.out" | sort -t= -k2 -n -u | cut -d= -f2 | tr '\n' ' ')
echo "screens seen: $screens"
echo "state lines: $(grep -c 'screen=' "$work/before.out"), pictures: $(ls "$work/before/shots" | wc -l)"
if ! cmp -s "$work/before.out" "$work/after.out"; then
  echo "the state lines differ:"
  diff "$work/before.out" "$work/after.out" | head -20
  status=1
fi
if ! cmp -s "$work/before.err" "$work/after.err"; then
  echo "the runners' messages differ:"
  diff "$work/before.err" "$work/after.err" | head -20
  status=1
fi
for shot in "$work/before/shots"/*.png; do
  name=$(basename "$shot")
  if ! cmp -s "$shot" "$work/after/shots/$name"; then
    echo "picture $name differs"
    status=1
  fi
done
if [ "$(ls "$work/before/shots" | wc -l)" -ne "$(ls "$work/after/shots" | wc -l)" ]; then
  echo "the runs wrote different numbers of pictures"
  status=1
fi
[ "$status" -eq 0 ] && echo "same: every state line and every picture"
exit "$status"
