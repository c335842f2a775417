#!/usr/bin/env bash
# A bounded load on loopback: SUBMISSIONS scores from CLIENTS threads, first against one
# brinwick-scores on SQLite, then against two instances sharing one PostgreSQL database (each
# token asked of one instance is spent at the other). Prints the rates and checks that every
# accepted entry was stored once. Then the world page's latency on kept-alive and on new
# connections, and with SOAK_SECONDS a load of that length while the servers' resident memory
# is sampled every 10 s. Not part of the test run. SCORES=PROGRAM runs another brinwick-scores
# (an older build, to compare) under the same load generator.
# Usage: server/load_test.sh [BUILD_DIR] [SUBMISSIONS] [CLIENTS] [SOAK_SECONDS]
#        (defaults: build 10000 16 0)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
submissions=${2:-10000}
clients=${3:-16}
soak=${4:-0}
scores=${SCORES:-$build/server/brinwick-scores}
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
# Every client of the load is on 127.0.0.1: a server that caps the connections of one address
# is told to let them all in.
caps=()
if "$scores" --help | grep -q -- --connections-per-address; then caps=(--connections-per-address 1000); fi
start_server() {
  "$scores" --port 0 --database "$1" --tokens-per-minute 0 --log-level error "${caps[@]}" >"$tmp/$2.out" 2>&1 &
  pids+=($!)
  echo $! >"$tmp/$2.pid"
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

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# soak NAME... -- LOAD ARGS: the load for $soak seconds, the resident memory (KiB) of each
# named server printed at the start, every 10 s at its peak, and at the end.
soak() {
  local names=() n
  while [ "$1" != -- ]; do names+=("$1"); shift; done
  shift
  [ "$soak" -gt 0 ] || return 0
  echo "-- $soak s of load, resident memory of the server(s) in KiB"
  declare -A first peak
  for n in "${names[@]}"; do first[$n]=$(rss "$(cat "$tmp/$n.pid")"); peak[$n]=${first[$n]}; done
  "$load" "$@" --seconds "$soak" --tag "soak" >"$tmp/soak.out" 2>&1 &
  local load_pid=$!
  while kill -0 "$load_pid" 2>/dev/null; do
    sleep 10
    for n in "${names[@]}"; do
      local now; now=$(rss "$(cat "$tmp/$n.pid")")
      [ "$now" -gt "${peak[$n]}" ] && peak[$n]=$now
    done
  done
  wait "$load_pid" || { cat "$tmp/soak.out"; return 1; }
  sed 's/^/  /' "$tmp/soak.out"
  for n in "${names[@]}"; do
    echo "  $n: $(printf '%s' "${first[$n]}") at the start, peak $(printf '%s' "${peak[$n]}"), $(rss "$(cat "$tmp/$n.pid")") at the end"
  done
}

echo "== SQLite"
start_server "sqlite:$tmp/scores.db" sqlite
"$load" --server "$(cat "$tmp/sqlite.url")" --database "sqlite:$tmp/scores.db" \
  --clients "$clients" --submissions "$submissions" --latency 500
soak sqlite -- --server "$(cat "$tmp/sqlite.url")" --database "sqlite:$tmp/scores.db" --clients "$clients"

echo "== PostgreSQL, two instances"
pg="$(dirname "$0")/throwaway_postgres.sh"
mkdir -p "$tmp/pg"
chmod 755 "$tmp"  # the postgres account passes through it when run as root
uri=$(sh "$pg" start "$tmp/pg" -c max_connections=50)
pg_stop="sh $pg stop $tmp/pg"
start_server "$uri" pg1
start_server "$uri" pg2
"$load" --server "$(cat "$tmp/pg1.url")" --server "$(cat "$tmp/pg2.url")" --database "$uri" \
  --clients "$clients" --submissions "$submissions" --latency 500
soak pg1 pg2 -- --server "$(cat "$tmp/pg1.url")" --server "$(cat "$tmp/pg2.url")" --database "$uri" --clients "$clients"
