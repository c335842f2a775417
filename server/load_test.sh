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
  # Within a second; two minutes allow for a loaded machine.
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if grep -q 'listening on' "$tmp/$2.out"; then
      grep -o 'http://[0-9.]*:[0-9]*' "$tmp/$2.out" | head -1 >"$tmp/$2.url"
      return 0
    fi
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "the server gave no 'listening on' line (within 120 s, or it ended):" >&2
  cat "$tmp/$2.out" >&2
  return 1
}

echo "== SQLite"
start_server "sqlite:$tmp/scores.db" sqlite
"$load" --server "$(cat "$tmp/sqlite.url")" --database "sqlite:$tmp/scores.db" \
  --clients "$clients" --submissions "$submissions"

echo "== PostgreSQL, two instances"
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
run_as=
mkdir -p "$tmp/pg"
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$tmp/pg"
  chmod 755 "$tmp"
  run_as="runuser -u postgres --"
fi
$run_as "$bin/initdb" -D "$tmp/pg/data" -A trust -U brinwick -E UTF8 --locale=C --no-sync >/dev/null
$run_as "$bin/pg_ctl" -D "$tmp/pg/data" -l "$tmp/pg/log" -w -t 300 \
  -o "-k $tmp/pg -c listen_addresses='' -p 5432 -c max_connections=50" start >/dev/null
pg_stop="$run_as $bin/pg_ctl -D $tmp/pg/data -m fast -w -t 300 stop"
uri="postgresql://brinwick@/postgres?host=$(printf %s "$tmp/pg" | sed 's|/|%2F|g')&port=5432"
start_server "$uri" pg1
start_server "$uri" pg2
"$load" --server "$(cat "$tmp/pg1.url")" --server "$(cat "$tmp/pg2.url")" --database "$uri" \
  --clients "$clients" --submissions "$submissions"
