#!/usr/bin/env bash
# kill -9 of a program in a loop of WriteConfig, at random moments, again and again in the same
# folder: after every kill Config.cfg must read back whole, the old table or the new one.
# Usage: config_kill.sh CONFIG_TORTURE [KILLS] [MAX_DELAY_MS]   (default 300 kills, up to 150 ms)
#   CONFIG_KILL_DIR  the folder to write in (default a new temporary folder, removed after)
set -uo pipefail
torture=$1
kills=${2:-300}
max_delay=${3:-150}
if [ -n "${CONFIG_KILL_DIR:-}" ]; then
  dir=$CONFIG_KILL_DIR
  mkdir -p "$dir"
else
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
fi
rm -f "$dir/Config.cfg" "$dir"/Config.cfg.new*

first=0
writes=0
before_first=0
for ((k = 1; k <= kills; k++)); do
  "$torture" write "$dir" "$first" >"$dir/log" 2>"$dir/err" &
  pid=$!
  delay=$((RANDOM % (max_delay + 1)))
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -s "$dir/err" ]; then
    echo "config_kill: the writer failed: $(cat "$dir/err")" >&2
    exit 1
  fi
  found=$("$torture" check "$dir" "$dir/log" "$first") || {
    echo "config_kill: that was after kill $k (the writer started at generation $first)" >&2
    exit 1
  }
  [ "$found" -ge "$first" ] && writes=$((writes + found - first + 1))
  [ "$found" -lt "$first" ] && before_first=$((before_first + 1))
  first=$((found + 1))
done
echo "config_kill: $kills kills, $writes tables written, Config.cfg whole after every kill" \
  "(the old table kept $before_first times)"
