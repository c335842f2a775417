#!/bin/sh
# ./play's move of an older build's saves to the player's folder (scripts/move-saves.sh): every
# file moves once, none replaces one already there, and each is reported; and the build tree's
# launcher (what ./play starts) finds the game it was built with.
# Usage: move_saves_test.sh SOURCE_DIR BUILD_DIR
set -u
script=$1/scripts/move-saves.sh
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
same() { # same FILE TEXT
  [ "$(cat "$1" 2>/dev/null)" = "$2" ] || fail "$1 holds '$(cat "$1" 2>/dev/null)', not '$2'"
}

game="$work/build tree/game"
player="$work/home/.local/share/brinwick"
mkdir -p "$game/replays" "$game/Data"
printf 'table' >"$game/Config.cfg"
printf 'settings' >"$game/settings.ini"
printf 'one' >"$game/replays/2026-12-19_00-52-21_300_top.replay"
printf 'two' >"$game/replays/2026-12-19_01-00-00_0.replay"
printf 'pack' >"$game/Data/Data.pp"

# A player folder that does not exist yet: everything moves.
out=$(sh "$script" "$game" "$player" 2>&1) || fail "the first move failed: $out"
same "$player/Config.cfg" table
same "$player/settings.ini" settings
same "$player/replays/2026-12-19_00-52-21_300_top.replay" one
same "$player/replays/2026-12-19_01-00-00_0.replay" two
for f in Config.cfg settings.ini replays; do
  [ -e "$game/$f" ] && fail "$game/$f is still there after the move"
done
same "$game/Data/Data.pp" pack
[ "$(echo "$out" | grep -c '^brinwick: moved ')" = 4 ] || fail "the move did not report four files: $out"
echo "$out" | grep -qF "moved $game/Config.cfg to $player/Config.cfg" || fail "the table's move is not reported: $out"
echo "$out" | grep -qF "keeps the high scores, settings and replays in $player" || fail "the folder is not named: $out"

# Once moved, there is nothing to move: the second run says nothing.
out=$(sh "$script" "$game" "$player" 2>&1) || fail "the second run failed: $out"
[ -z "$out" ] || fail "the second run reported: $out"

# A build made again and played with an older game (which wrote beside itself): the player's
# newer files stay, the old ones stay where they are and are named; a new replay moves.
printf 'old table' >"$game/Config.cfg"
mkdir -p "$game/replays"
printf 'old one' >"$game/replays/2026-12-19_00-52-21_300_top.replay"
printf 'three' >"$game/replays/2026-12-20_10-00-00_900.replay"
out=$(sh "$script" "$game" "$player" 2>&1) || fail "the third run failed: $out"
same "$player/Config.cfg" table
same "$game/Config.cfg" "old table"
same "$player/replays/2026-12-19_00-52-21_300_top.replay" one
same "$game/replays/2026-12-19_00-52-21_300_top.replay" "old one"
same "$player/replays/2026-12-20_10-00-00_900.replay" three
echo "$out" | grep -qF "kept $game/Config.cfg: $player/Config.cfg is already there" || fail "the kept table is not reported: $out"
[ "$(echo "$out" | grep -c '^brinwick: moved ')" = 1 ] || fail "not exactly the new replay moved: $out"

# A link in the game folder is not the player's file: it is left alone.
rm -f "$game/Config.cfg"
ln -s "$work/elsewhere" "$game/settings.ini"
out=$(sh "$script" "$game" "$player" 2>&1)
[ -L "$game/settings.ini" ] || fail "the link was moved: $out"
echo "$out" | grep -q settings.ini && fail "the link was reported: $out"

# A game folder that is not there (a build not made yet): nothing to do.
out=$(sh "$script" "$work/none" "$player" 2>&1) || fail "a missing game folder failed: $out"
[ -z "$out" ] || fail "a missing game folder reported: $out"

# The build tree's launcher reaches the game it was built with, and the game answers.
if [ -x "$build/brinwick" ]; then
  version=$(env -i PATH=/usr/bin:/bin HOME="$work/home" "$build/brinwick" --version 2>&1) ||
    fail "build/brinwick --version: $version"
  echo "$version" | grep -q '^brinwick [0-9]' || fail "build/brinwick --version says: $version"
else
  fail "no launcher in the build tree ($build/brinwick)"
fi

[ $failures -eq 0 ] || exit 1
echo "move-saves: moved once, nothing replaced, every move reported"
