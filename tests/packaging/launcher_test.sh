#!/bin/sh
# The installed brinwick command, run from a staged prefix with a stand-in game: the player's
# folder, its links, the player's own files, options passed through, and the failures.
# Usage: launcher_test.sh LAUNCHER GAMESDIR LIBDIR DATADIR (the last three relative to the prefix)
set -u
launcher=$1
gamesdir=$2
libdir=$3
datadir=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $current: $*" >&2
  failures=$((failures + 1))
}

# A prefix with a space in its name, laid out as installed.
prefix="$work/pre fix"
mkdir -p "$prefix/$gamesdir" "$prefix/$libdir" "$prefix/$datadir/Data" "$prefix/$datadir/sound"
cp "$launcher" "$prefix/$gamesdir/brinwick"
chmod +x "$prefix/$gamesdir/brinwick"
printf 'pack' >"$prefix/$datadir/Data/Data.pp"
printf 'xm' >"$prefix/$datadir/sound/1.xm"
data=$(cd "$prefix/$datadir" && pwd -P)
# The stand-in game reports where it runs and with what, reads the pack through the folder's
# link, and writes its Config.cfg in the folder it runs in, as the game does.
cat >"$prefix/$libdir/brinwick" <<'GAME'
#!/bin/sh
pwd -P >"$STANDIN_REPORT"
echo "args:$#:$*" >>"$STANDIN_REPORT"
cat Data/Data.pp >>"$STANDIN_REPORT" 2>/dev/null
[ $# -eq 0 ] && printf 'cfg' >>Config.cfg
exit "${STANDIN_STATUS:-0}"
GAME
chmod +x "$prefix/$libdir/brinwick"

# Runs the launcher in a clean environment: HOME and XDG_DATA_HOME as given ("-" leaves it unset).
run() {
  home=$1
  xdg=$2
  shift 2
  rm -f "$work/report"
  env -i PATH="$PATH" STANDIN_REPORT="$work/report" STANDIN_STATUS="${STANDIN_STATUS:-0}" \
    ${home:+HOME="$home"} $([ "$xdg" = - ] || echo "XDG_DATA_HOME=$xdg") \
    "$prefix/$gamesdir/brinwick" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

expect_folder() {
  folder=$1
  [ "$(sed -n 1p "$work/report" 2>/dev/null)" = "$(cd "$folder" 2>/dev/null && pwd -P)" ] || fail "the game did not run in $folder"
  [ "$(readlink "$folder/Data")" = "$data/Data" ] || fail "Data does not link to the installed Data"
  [ "$(readlink "$folder/sound")" = "$data/sound" ] || fail "sound does not link to the installed sound"
  [ "$(sed -n 3p "$work/report")" = pack ] || fail "the game could not read Data/Data.pp"
  [ -f "$folder/Config.cfg" ] || fail "Config.cfg is not in the player's folder"
  [ ! -e "$data/Config.cfg" ] && [ ! -e "$data/Data/Config.cfg" ] || fail "Config.cfg was written beside the installed data"
}

current="XDG_DATA_HOME names the folder"
run "$work/home" "$work/xdg"
[ $status -eq 0 ] || fail "status $status: $(cat "$work/err")"
expect_folder "$work/xdg/brinwick"
grep -q 'args:0:' "$work/report" || fail "the game got arguments"
[ ! -e "$work/home" ] || fail "HOME was touched"

current="without XDG_DATA_HOME the folder is under HOME"
mkdir -p "$work/home"
run "$work/home" -
[ $status -eq 0 ] || fail "status $status: $(cat "$work/err")"
expect_folder "$work/home/.local/share/brinwick"

current="a relative XDG_DATA_HOME is ignored"
rm -rf "$work/home/.local"
run "$work/home" "relative/dir"
expect_folder "$work/home/.local/share/brinwick"
[ ! -e "relative" ] || fail "a folder was made under the relative XDG_DATA_HOME"

current="a second start keeps the player's files"
echo "notes" >"$work/xdg/brinwick/notes.txt"
run "$work/home" "$work/xdg"
[ $status -eq 0 ] || fail "status $status"
[ "$(cat "$work/xdg/brinwick/Config.cfg")" = cfgcfg ] || fail "Config.cfg was not kept"
[ "$(cat "$work/xdg/brinwick/notes.txt")" = notes ] || fail "the player's file was not kept"
[ -z "$(ls "$work/xdg/brinwick" | grep '\.new\.')" ] || fail "a temporary link was left"

current="a link to an old install is replaced"
rm "$work/xdg/brinwick/Data"
ln -s /nonexistent/old/Data "$work/xdg/brinwick/Data"
run "$work/home" "$work/xdg"
[ $status -eq 0 ] || fail "status $status"
expect_folder "$work/xdg/brinwick"

current="a folder of the player's own named sound is left alone"
rm "$work/xdg/brinwick/sound"
mkdir "$work/xdg/brinwick/sound"
echo mine >"$work/xdg/brinwick/sound/1.xm"
run "$work/home" "$work/xdg"
[ $status -eq 0 ] || fail "status $status"
[ "$(cat "$work/xdg/brinwick/sound/1.xm")" = mine ] || fail "the player's sound folder was changed"
grep -q "is not a link" "$work/err" || fail "no warning about the player's sound folder"
rm -rf "$work/xdg/brinwick/sound"

current="options go to the game, and no folder is made"
run "$work/home2" "$work/xdg2" --version --help
[ $status -eq 0 ] || fail "status $status"
grep -q 'args:2:--version --help' "$work/report" || fail "the options did not reach the game: $(cat "$work/report")"
[ ! -e "$work/xdg2" ] || fail "a folder was made for an option"

current="start options reach the game in the folder, a replay's file made absolute"
run "$work/home" "$work/xdg4" --window --replay "games/a b.replay" --no-sound
[ $status -eq 0 ] || fail "status $status: $(cat "$work/err")"
[ "$(sed -n 1p "$work/report")" = "$(cd "$work/xdg4/brinwick" && pwd -P)" ] || fail "the game did not run in the folder"
grep -qx "args:4:--window --replay $(pwd -P)/games/a b.replay --no-sound" "$work/report" ||
  fail "the start options did not reach the game as they should: $(sed -n 2p "$work/report")"
run "$work/home" "$work/xdg4" --replay /abs/c.replay --fullscreen
grep -qx "args:3:--replay /abs/c.replay --fullscreen" "$work/report" || fail "an absolute replay was changed: $(sed -n 2p "$work/report")"
run "$work/home2" "$work/xdg5" --window --bogus
grep -q 'args:2:--window --bogus' "$work/report" || fail "an unknown option did not reach the game"
[ ! -e "$work/xdg5" ] || fail "a folder was made for an unknown option"

current="two starts at once in a new folder both succeed"
for i in 1 2 3 4 5 6 7 8; do
  for j in a b; do
    env -i PATH="$PATH" STANDIN_REPORT="$work/report-$j" XDG_DATA_HOME="$work/race$i" \
      "$prefix/$gamesdir/brinwick" >/dev/null 2>"$work/err-$j" &
  done
  wait %1
  status_a=$?
  wait %2
  status_b=$?
  [ $status_a -eq 0 ] && [ $status_b -eq 0 ] || fail "round $i: status $status_a and $status_b: $(cat "$work/err-a" "$work/err-b")"
  [ "$(readlink "$work/race$i/brinwick/Data")" = "$data/Data" ] || fail "round $i: Data is not the link"
  [ -z "$(ls "$work/race$i/brinwick" | grep '\.new\.')" ] || fail "round $i: a temporary link was left"
done

current="the game's status comes back"
STANDIN_STATUS=2 run "$work/home" "$work/xdg" --bogus
[ $status -eq 2 ] || fail "status $status for an option the game refused"
STANDIN_STATUS=3 run "$work/home" "$work/xdg"
[ $status -eq 3 ] || fail "status $status for a game that ended with 3"

current="neither HOME nor XDG_DATA_HOME"
run "" -
[ $status -eq 1 ] || fail "status $status"
grep -q "neither HOME nor XDG_DATA_HOME" "$work/err" || fail "unclear error: $(cat "$work/err")"
[ ! -e "$work/report" ] || fail "the game was started"

current="a folder that cannot be made"
printf x >"$work/blocker"
run "$work/home" "$work/blocker"
[ $status -eq 1 ] || fail "status $status"
grep -q "cannot make the game's folder" "$work/err" || fail "unclear error: $(cat "$work/err")"
[ ! -e "$work/report" ] || fail "the game was started"

current="missing data"
mv "$prefix/$datadir/sound" "$prefix/$datadir/sound.away"
run "$work/home" "$work/xdg3"
[ $status -eq 1 ] || fail "status $status"
grep -q "data is missing" "$work/err" || fail "unclear error: $(cat "$work/err")"
[ ! -e "$work/report" ] || fail "the game was started"
mv "$prefix/$datadir/sound.away" "$prefix/$datadir/sound"

current="the command started through a link elsewhere"
mkdir -p "$work/bin"
ln -s "$prefix/$gamesdir/brinwick" "$work/bin/brinwick"
rm -f "$work/report"
env -i PATH="$PATH" STANDIN_REPORT="$work/report" HOME="$work/home" "$work/bin/brinwick" >/dev/null 2>"$work/err"
status=$?
[ $status -eq 0 ] || fail "status $status: $(cat "$work/err")"
expect_folder "$work/home/.local/share/brinwick"

current="a missing game"
rm "$prefix/$libdir/brinwick"
run "$work/home" "$work/xdg"
[ $status -eq 1 ] || fail "status $status"
grep -q "the game is missing" "$work/err" || fail "unclear error: $(cat "$work/err")"

if [ $failures -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "launcher: all cases passed"
