#!/usr/bin/env bash
# A bounded load on loopback: SUBMISSIONS scores from CLIENTS threads, first against one
# brinwick-scores on SQLite, then against two instances sharing one PostgreSQL database (each
# token asked of one instance is spent at the other). Prints the rates and checks that every
# accepted entry was stored once. Not part of the test run.
# Usage: server/load_test.sh [BUILD_DIR] [SUBMISSIONS] [CLIENTS]   (defaults: build 10000 16)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
submissions=${2:-10000}
clients=${3:-16}
scores=$build/server/brinwick-scores
load=$build/server/brinwick-scores-load
[ -x "$scores" ] && [ -x "$load" ] || { echo "build brinwick-scores and brinwick-scores-load in $build first" >&2; exit 2; }

tmp=$(mktemp -d)
pids=()
pg_stop=
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  [ -n "$pg_stop" ] && eval "$pg_stop" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# start_server DATABASE NAME: starts an instance on a free port; its base URL goes to $tmp/NAME.url.
start_server() {
  "$scores" --port 0 --database "$1" --tokens-per-minute 0 --log-level error >"$tmp/$2.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    if grep -q 'listening on' "$tmp/$2.out"; then
      grep -o 'http://[0-9.]*:[0-9]*' "$tmp/$2.out" | head -1 >"$tmp/$2.url"
      return 0
    fi
    sleep 0.1
  done
  cat "$tmp/$2.out" >&2
  return 1
}

echo "== SQLite"
start_server "sqlite:$tmp/scores.db" sqlite
"$load" --server "$(cat "$tmp/sqlite.url")" --database "sqlite:$tmp/scores.db" \
  --clients "$clients" --submissions "$submissions"

echo "== PostgreSQL, two instances"
pg="$(dirname "$0")/throwaway_postgres.sh"
mkdir -p "$tmp/pg"
chmod 755 "$tmp"  # the postgres account passes through it when run as root
uri=$(sh "$pg" start "$tmp/pg" -c max_connections=50)
pg_stop="sh $pg stop $tmp/pg"
start_server "$uri" pg1
start_server "$uri" pg2
"$load" --server "$(cat "$tmp/pg1.url")" --server "$(cat "$tmp/pg2.url")" --database "$uri" \
  --clients "$clients" --submissions "$submissions"
