#!/usr/bin/env bash
# The score server while its database fails, under a load of game-like submissions (the load
# generator in --faults mode: every accepted entry must be stored once, every refusal a 503):
#   1. SQLite on a small tmpfs of its own that is filled up and emptied again, CYCLES times;
#   2. SQLite on a read-only file system at start: the server refuses to start and says why;
#      on the same file system made writable it starts and keeps what was stored;
#   3. PostgreSQL stopped (pg_ctl -m fast) and started again CYCLES times under the load.
# After each fault a clean load must be served whole, and the server's error lines are counted.
# 1 and 2 mount a tmpfs and need root; without it they are skipped with a note.
# Usage: server/fault_test.sh [BUILD_DIR] [SUBMISSIONS] [CLIENTS] [CYCLES]   (build 20000 8 3)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
submissions=${2:-20000}
clients=${3:-8}
cycles=${4:-3}
scores=$build/server/brinwick-scores
load=$build/server/brinwick-scores-load
[ -x "$scores" ] && [ -x "$load" ] || { echo "build brinwick-scores and brinwick-scores-load in $build first" >&2; exit 2; }

tmp=$(mktemp -d)
pids=()
pg_stop=
mounted=
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  [ -n "$pg_stop" ] && eval "$pg_stop" >/dev/null 2>&1 || true
  [ -n "$mounted" ] && umount -l "$mounted" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
status=0

# start_server DATABASE NAME: starts an instance on a free port; its base URL goes to $tmp/NAME.url.
start_server() {
  "$scores" --port 0 --database "$1" --tokens-per-minute 0 --log-level error >"$tmp/$2.out" 2>"$tmp/$2.err" &
  server_pid=$!
  pids+=($server_pid)
  # Within a second; two minutes allow for a loaded machine.
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if grep -q 'listening on' "$tmp/$2.out"; then
      grep -o 'http://[0-9.]*:[0-9]*' "$tmp/$2.out" | head -1 >"$tmp/$2.url"
      return 0
    fi
    kill -0 "$server_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  echo "  the server gave no 'listening on' line within 120 s: $(cat "$tmp/$2.out" "$tmp/$2.err")" >&2
  return 1
}
stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid" || { echo "the server did not stop cleanly" >&2; status=1; }
}
# loaded NAME DATABASE TAG FAULT_COMMANDS...: a load in --faults mode while FAULT runs CYCLES
# times, then a clean load that must be served whole.
loaded() {
  local name=$1 db=$2 tag=$3
  shift 3
  "$load" --server "$(cat "$tmp/$name.url")" --database "$db" --clients "$clients" \
    --submissions "$submissions" --tag "$tag" --faults >"$tmp/$tag.load" 2>&1 &
  local load_pid=$!
  for ((i = 1; i <= cycles; i++)); do
    sleep 1
    "$@"
    kill -0 "$load_pid" 2>/dev/null || { echo "  (the load ended before fault $i; give more submissions)"; break; }
  done
  wait "$load_pid" || status=1
  sed 's/^/  /' "$tmp/$tag.load"
  echo "  then a clean load:"
  "$load" --server "$(cat "$tmp/$name.url")" --database "$db" --clients "$clients" --submissions 500 \
    --tag "$tag-after" 2>&1 | sed 's/^/    /' || status=1
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  echo "  server error lines: $(wc -l <"$tmp/$name.err"), for example:"
  sort "$tmp/$name.err" | uniq -c | sort -rn | head -3 | sed 's/^/   /'
  kill -0 "$server_pid" 2>/dev/null || { echo "  the server died" >&2; status=1; }
}

disk_full() {
  dd if=/dev/zero of="$tmp/disk/filler" bs=64k 2>/dev/null || true
  sleep 1
  rm -f "$tmp/disk/filler"
}

if [ "$(id -u)" -eq 0 ] && mkdir -p "$tmp/disk" && mount -t tmpfs -o size=64m tmpfs "$tmp/disk"; then
  mounted=$tmp/disk
  echo "== SQLite on a 64 MiB tmpfs, filled up and emptied $cycles times under the load"
  start_server "sqlite:$tmp/disk/scores.db" full
  loaded full "sqlite:$tmp/disk/scores.db" full disk_full
  stop_server

  echo "== SQLite on a file system that is read-only at start"
  mount -o remount,ro "$tmp/disk"
  if start_server "sqlite:$tmp/disk/scores.db" ro; then
    echo "  FAILED: the server started on a read-only database" >&2
    status=1
    stop_server
  else
    wait "$server_pid" && code=0 || code=$?
    echo "  refused to start, status $code: $(cat "$tmp/ro.err")"
  fi
  mount -o remount,rw "$tmp/disk"
  start_server "sqlite:$tmp/disk/scores.db" rw
  echo "  writable again: serves, with $("$load" --server "$(cat "$tmp/rw.url")" --database "sqlite:$tmp/disk/scores.db" \
    --clients 2 --submissions 20 --tag rw | grep -c 'every accepted entry stored once') clean load passed"
  stop_server
else
  echo "== SQLite sections skipped: mounting a small tmpfs needs root (and the right to mount)"
fi

echo "== PostgreSQL stopped and started again $cycles times under the load"
pg="$(dirname "$0")/throwaway_postgres.sh"
mkdir -p "$tmp/pg"
chmod 755 "$tmp"  # the postgres account passes through it when run as root
uri=$(sh "$pg" start "$tmp/pg")
pg_stop="sh $pg stop $tmp/pg"
pg_restart() {
  sh "$pg" halt "$tmp/pg"
  sleep 1
  sh "$pg" resume "$tmp/pg"
}
start_server "$uri" pg
loaded pg "$uri" pg pg_restart
stop_server

[ $status -eq 0 ] && echo "fault_test: passed" || echo "fault_test: FAILED"
exit $status
