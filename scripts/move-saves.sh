#!/bin/sh
# Moves the player's files that an older ./play left in the build's game folder (the high-score
# table Config.cfg, settings.ini and the replays) to the player's own folder, where the game now
# keeps them. A file already there is never replaced: the old one stays where it is, and the
# script says so. Prints each move, and nothing when there is nothing to move.
# Usage: scripts/move-saves.sh GAME_DIR PLAYER_DIR
set -u
from=$1
to=$2
[ -d "$from" ] || exit 0

moved=0
kept=0
move() { # move NAME: one file, under the same name
  src=$from/$1
  dst=$to/$1
  [ -f "$src" ] && [ ! -L "$src" ] || return 0
  if [ -e "$dst" ] || [ -L "$dst" ]; then
    echo "brinwick: kept $src: $dst is already there"
    kept=$((kept + 1))
    return 0
  fi
  mkdir -p -- "$(dirname -- "$dst")" || exit 1
  # -n: a file that appeared meanwhile is not replaced either.
  mv -n -- "$src" "$dst" || exit 1
  if [ -e "$src" ]; then
    echo "brinwick: kept $src: $dst is already there"
    kept=$((kept + 1))
  else
    echo "brinwick: moved $src to $dst"
    moved=$((moved + 1))
  fi
}

move Config.cfg
move settings.ini
if [ -d "$from/replays" ]; then
  for f in "$from/replays"/*; do
    [ -e "$f" ] || continue
    move "replays/$(basename -- "$f")"
  done
  rmdir -- "$from/replays" 2>/dev/null || true
fi
if [ "$moved" -gt 0 ] || [ "$kept" -gt 0 ]; then
  echo "brinwick: the game keeps the high scores, settings and replays in $to"
fi
exit 0
