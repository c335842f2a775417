#!/bin/sh
# An install into a staged prefix (DESTDIR): every file in its place, the desktop entry, the
# AppStream entry (with and without a home page) and both manual pages pass their validators,
# the icons are PNGs of their size, the score server's unit and options file name the installed
# paths, and the installed command answers, makes the player's folder and the game writes its
# Config.cfg there (under Xvfb, when it is there).
# Usage: install_test.sh BUILD_DIR APP_ID SOURCE_DIR
set -u
build=$1
appid=$2
source=$3
work=$(mktemp -d)
game_pid=
xvfb_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
dest=$work/dest
prefix=/usr
DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
root=$dest$prefix

for f in games/brinwick lib/games/brinwick/brinwick share/games/brinwick/Data/Data.pp \
  share/games/brinwick/sound/1.xm share/games/brinwick/sound/2.xm \
  share/applications/$appid.desktop share/metainfo/$appid.metainfo.xml \
  share/icons/hicolor/scalable/apps/brinwick.svg share/man/man6/brinwick.6.gz \
  share/doc/brinwick/LICENSE sbin/brinwick-scores lib/systemd/system/brinwick-scores.service \
  share/man/man8/brinwick-scores.8.gz; do
  [ -s "$root/$f" ] || fail "$f is not installed"
done
[ -s "$dest/etc/default/brinwick-scores" ] || fail "/etc/default/brinwick-scores is not installed"
[ -x "$root/games/brinwick" ] && [ -x "$root/lib/games/brinwick/brinwick" ] && [ -x "$root/sbin/brinwick-scores" ] ||
  fail "the programs are not executable"
cmp -s "$source/LICENSE" "$root/share/doc/brinwick/LICENSE" || fail "the installed licence is not LICENSE"
# Nothing but the game's and the server's own files: no tools, no tests, nothing else outside the prefix.
unexpected=$(cd "$dest" && find . -type f | grep -v -e '^\./usr/games/brinwick$' -e '^\./usr/lib/games/brinwick/brinwick$' \
  -e '^\./usr/share/games/brinwick/' -e '^\./usr/share/applications/' -e '^\./usr/share/metainfo/' \
  -e '^\./usr/share/icons/hicolor/' -e '^\./usr/share/man/man6/brinwick\.6\.gz$' -e '^\./usr/share/doc/brinwick/' \
  -e '^\./usr/sbin/brinwick-scores$' -e '^\./usr/lib/systemd/system/brinwick-scores\.service$' \
  -e '^\./etc/default/brinwick-scores$' -e '^\./usr/share/man/man8/brinwick-scores\.8\.gz$')
[ -z "$unexpected" ] || fail "unexpected files installed: $unexpected"
# The installed pack is the one the build made.
cmp -s "$build/game/Data/Data.pp" "$root/share/games/brinwick/Data/Data.pp" || fail "the installed pack differs from the build's"

# Each PNG icon is a PNG of the size its folder names (width and height at bytes 17-24).
for size in 16 22 24 32 48 64 128 256; do
  png=$root/share/icons/hicolor/${size}x$size/apps/brinwick.png
  head=$(od -An -tx1 -N24 "$png" 2>/dev/null | tr -d ' \n')
  expect=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
  [ "$head" = "$expect" ] || fail "icon ${size}x$size is not a ${size}x$size PNG"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/brinwick.svg" || fail "the scalable icon is not SVG"

desktop-file-validate "$root/share/applications/$appid.desktop" >"$work/v.log" 2>&1 || fail "desktop-file-validate: $(cat "$work/v.log")"
grep -qx 'Exec=brinwick' "$root/share/applications/$appid.desktop" || fail "the desktop entry does not start brinwick"
grep -qx 'Icon=brinwick' "$root/share/applications/$appid.desktop" || fail "the desktop entry does not name the icon"
appstreamcli validate --no-net --pedantic "$root/share/metainfo/$appid.metainfo.xml" >"$work/v.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/v.log")"
grep -q "<launchable type=\"desktop-id\">$appid.desktop</launchable>" "$root/share/metainfo/$appid.metainfo.xml" ||
  fail "the AppStream entry does not name the desktop entry"
# Built without a home page (the default): no address at all, so validation needs no network.
grep -q -e '<url' -e '<screenshot' -e 'https\?://' "$root/share/metainfo/$appid.metainfo.xml" &&
  fail "the AppStream entry of a build without a home page names an address"
grep -q '<project_license>MIT</project_license>' "$root/share/metainfo/$appid.metainfo.xml" || fail "the AppStream entry has no project licence"
# With a home page: the page and two screenshots under it, the fight first, each a full 800 x 600
# picture. Only the configure step is needed for the entry; its folder has a build of its own.
page=https://games.brinwick.test/
cmake -S "$source" -B "$work/with-home" -DBRINWICK_TESTS=OFF -DBRINWICK_HOMEPAGE=$page >"$work/configure.log" 2>&1 ||
  fail "configure with a home page: $(tail -20 "$work/configure.log")"
with=$work/with-home/packaging/$appid.metainfo.xml
appstreamcli validate --no-net --pedantic "$with" >"$work/v.log" 2>&1 || fail "appstreamcli validate with a home page: $(cat "$work/v.log")"
grep -q '<url type="homepage">https://games.brinwick.test</url>' "$with" || fail "the entry does not name the home page"
shots=$(grep -o '<image type="source" width="800" height="600">https://games.brinwick.test/screenshots/[^<]*</image>' "$with" |
  sed 's,</image>,,; s,.*/,,' | tr '\n' ' ')
[ "$shots" = "fight.png menu.png " ] || fail "the AppStream screenshots are not the fight and the menu: $shots"
grep -q '<screenshot type="default">' "$with" || fail "the AppStream entry has no default screenshot"
cmake -S "$source" -B "$work/bad-home" -DBRINWICK_TESTS=OFF -DBRINWICK_HOMEPAGE=brinwick.test >/dev/null 2>&1 &&
  fail "a home page that is not https:// was taken"

# The window's class is the desktop entry's id (the game sets it), and the entry says so.
grep -qx "StartupWMClass=$appid" "$root/share/applications/$appid.desktop" || fail "the desktop entry names no window class"

# The score server's unit runs the installed program with the installed options file.
unit=$root/lib/systemd/system/brinwick-scores.service
grep -qx 'ExecStart=/usr/sbin/brinwick-scores --listen ${LISTEN_ADDRESS} --port ${PORT} --database ${DATABASE} $OPTIONS' "$unit" ||
  fail "the unit does not start /usr/sbin/brinwick-scores: $(grep ExecStart "$unit")"
grep -qx 'EnvironmentFile=-/etc/default/brinwick-scores' "$unit" || fail "the unit does not read /etc/default/brinwick-scores"
for line in DynamicUser=yes StateDirectory=brinwick-scores; do
  grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
grep -qx 'LISTEN_ADDRESS=127.0.0.1' "$dest/etc/default/brinwick-scores" || fail "the options file does not listen on 127.0.0.1"
grep -qx 'DATABASE=sqlite:/var/lib/brinwick-scores/scores.db' "$dest/etc/default/brinwick-scores" ||
  fail "the options file does not keep the database in the state folder"
# Each option the server's own help lists is in its manual page.
MANWIDTH=80 man --warnings -l "$root/share/man/man8/brinwick-scores.8.gz" >"$work/man8.txt" 2>"$work/man8.err" || fail "man -l brinwick-scores.8 failed"
[ -s "$work/man8.err" ] && fail "brinwick-scores(8) has warnings: $(cat "$work/man8.err")"
for option in $("$root/sbin/brinwick-scores" --help | grep -o -e '--[a-z-]*' | sort -u) --trusted-proxy --version; do
  grep -q -- "$option" "$work/man8.txt" || fail "brinwick-scores(8) lacks $option"
done
grep -q /etc/default/brinwick-scores "$work/man8.txt" || fail "brinwick-scores(8) does not name its options file"

# The manual page renders without a warning and names the installed data folder.
MANWIDTH=80 man --warnings -l "$root/share/man/man6/brinwick.6.gz" >"$work/man.txt" 2>"$work/man.err" || fail "man -l failed"
[ -s "$work/man.err" ] && fail "the manual page has warnings: $(cat "$work/man.err")"
for word in NAME SYNOPSIS OPTIONS --version FILES Config.cfg "$prefix/share/games/brinwick/Data/Data.pp"; do
  grep -q -- "$word" "$work/man.txt" || fail "the manual page lacks $word"
done

# The installed command, from the staged tree, with a home of its own.
home=$work/home
mkdir -p "$home"
version=$(env -i PATH="$PATH" HOME="$home" "$root/games/brinwick" --version 2>&1)
[ $? -eq 0 ] && [ "${version#brinwick }" != "$version" ] || fail "brinwick --version: $version"
env -i PATH="$PATH" HOME="$home" "$root/games/brinwick" --no-such-option >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown option is not status 2"
[ -z "$(ls -A "$home")" ] || fail "an option made files in HOME"

if command -v Xvfb >/dev/null 2>&1; then
  # A server of the test's own on a display it picks itself (-displayfd), so that parallel
  # tests never race for one.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # Each wait below takes a second or two; the limits of two minutes are for a loaded machine.
  i=0
  while [ $i -lt 1200 ] && [ ! -s "$work/display" ] && kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
  done
  [ -s "$work/display" ] || fail "Xvfb did not start (after $((i / 10)) s): $(cat "$work/xvfb.log")"
  folder=$home/.local/share/brinwick
  # The launcher execs the game, so its process is the game's.
  env -i PATH="$PATH" HOME="$home" SDL_AUDIODRIVER=dummy DISPLAY=":$(tr -d '\n' <"$work/display")" \
    "$root/games/brinwick" >"$work/game.log" 2>&1 &
  game_pid=$!
  i=0
  while [ $i -lt 480 ] && [ ! -s "$folder/Config.cfg" ] && kill -0 "$game_pid" 2>/dev/null; do
    sleep 0.25
    i=$((i + 1))
  done
  [ -s "$folder/Config.cfg" ] || fail "the game wrote no Config.cfg in the player's folder (after $((i / 4)) s, the game $(kill -0 "$game_pid" 2>/dev/null && echo "still running" || echo "ended")): $(cat "$work/game.log")"
  [ "$(wc -c <"$folder/Config.cfg" 2>/dev/null)" -eq 144 ] 2>/dev/null || fail "the first Config.cfg is not the 144-byte default"
  [ -L "$folder/Data" ] && [ -L "$folder/sound" ] || fail "the player's folder has no links to the data"
  [ ! -e "$root/share/games/brinwick/Config.cfg" ] || fail "Config.cfg was written beside the installed data"
else
  echo "install_test: no Xvfb, the game itself was not started" >&2
fi

if [ $failures -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "install: all checks passed"
