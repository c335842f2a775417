#!/usr/bin/env bash
# End to end on loopback: the headless runner plays a game to a new high score, enters a name,
# sends the score to a brinwick-scores of its own, and the world page must list it with the
# player's setting escaped. Needs the whole program (screens, game, online) built in BUILD_DIR.
# Usage: server/e2e_headless.sh [BUILD_DIR]   (default build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runner=$build/tools/headless/brinwick-headless
scores=$build/server/brinwick-scores
[ -x "$runner" ] && [ -x "$scores" ] && [ -f "$build/game/Data/Data.pp" ] ||
  { echo "build the game, brinwick-headless and brinwick-scores in $build first" >&2; exit 2; }

tmp=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir "$tmp/game"
cp -r "$build/game/." "$tmp/game/"

# Config.cfg: a window, music and sound off, a player name of markup, and a table of scores
# below zero, so that any final score enters it. Texts are masked with the file's byte 0xB7.
player='<script>alert(1)</script>'
masked() {
  local s=$1 i
  printf "\\x$(printf %02x ${#s})"
  for ((i = 0; i < ${#s}; i++)); do printf "\\x$(printf %02x $(($(printf %d "'${s:i:1}") ^ 0xB7)))"; done
}
{
  printf '\x01\x00\x00'
  masked "$player"
  for i in 0 1 2 3 4 5 6 7 8 9; do
    masked Nobody
    printf "\\x$(printf %02x $((255 - i)))\\xff\\xff\\xff"  # -1 - i, little-endian
  done
} >"$tmp/game/Config.cfg"

"$scores" --port 0 --database "sqlite:$tmp/scores.db" >"$tmp/server.log" 2>&1 &
server_pid=$!
# Its "listening on" line comes within a second; two minutes allow for a loaded machine.
deadline=$((SECONDS + 120))
until grep -q 'listening on' "$tmp/server.log"; do
  if ! kill -0 "$server_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    echo "the score server did not come up (it $(kill -0 "$server_pid" 2>/dev/null && echo "was still running after 120 s" || echo "ended")); its log:" >&2
    cat "$tmp/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
host=$(grep -o '127\.0\.0\.1:[0-9]*' "$tmp/server.log" | head -1)
[ -n "$host" ] || { cat "$tmp/server.log" >&2; exit 1; }

# Start, fire for 20 s, leave the game, name "Zoe", send.
cat >"$tmp/play.txt" <<'SCRIPT'
wait 6000
expect screen 1
key Enter
wait 3000
expect phase 1
button down
hold LCtrl
wait 20000
release LCtrl
button up
key Escape
wait 100
key Y
wait 5000
expect screen 34
key Z
key O
key E
wait 100
key Enter
wait 100
expect screen 35
key Enter
wait 100
expect screen 4
state
SCRIPT
state=$("$runner" -C "$tmp/game" --web-host "$host" "$tmp/play.txt")
echo "$state"
score=$(echo "$state" | tail -1 | sed -n 's/.* score=\([-0-9]*\) .*/\1/p')

# The world page, fetched over a plain socket.
exec 3<>"/dev/tcp/${host%:*}/${host#*:}"
printf 'GET /cgi/version.pl?prg=Brinwick&show&type=0 HTTP/1.0\r\nHost: %s\r\n\r\n' "$host" >&3
page=$(cat <&3)
exec 3<&-
row="<td class=\"name\">Zoe</td><td class=\"add\">&lt;script&gt;alert(1)&lt;/script&gt;</td><td class=\"score\">$score</td>"
if grep -qF "$row" <<<"$page" && ! grep -q '<script' <<<"$page" &&
   grep -q 'GET /cgi/version.pl?hs&prg=Brinwick&inf=[0-9a-z]* 200 ' "$tmp/server.log"; then
  echo "end to end: the score $score of Zoe was sent, stored and listed"
else
  echo "end to end FAILED" >&2
  cat "$tmp/server.log" >&2
  echo "$page" >&2
  exit 1
fi
