#!/bin/sh
# A throwaway PostgreSQL server for tests and load runs, in a folder of its own and on a unix
# socket there (no TCP port), with fsync off:
#   throwaway_postgres.sh start DIR [SERVER-OPTION...]   initdb into DIR/data, start; prints the
#                                                        libpq URI of its database "postgres"
#   throwaway_postgres.sh halt DIR     stops it as an administrator would (-m fast), data kept
#   throwaway_postgres.sh resume DIR   starts it again with the options it was started with
#   throwaway_postgres.sh stop DIR     stops it at once (-m immediate); the caller removes DIR
# DIR must exist and be empty. As root the server runs as the postgres account (PostgreSQL
# refuses root): DIR is handed to it, and the folders above DIR must let it pass.
# pg_ctl waits up to 300 s for each start and stop (its default of 60 s is short on a loaded machine).
set -eu
[ $# -ge 2 ] || { echo "usage: throwaway_postgres.sh start|halt|resume|stop DIR [SERVER-OPTION...]" >&2; exit 2; }
cmd=$1
dir=$2
shift 2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$bin" ] && [ -x "$bin/initdb" ] || { echo "no PostgreSQL server programs (initdb) under /usr/lib/postgresql" >&2; exit 1; }
run_as=
[ "$(id -u)" -eq 0 ] && run_as="runuser -u postgres --"

start_server() {
  # The socket folder is DIR itself; -p only names the socket file.
  $run_as "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w -t 300 \
    -o "-k $dir -c listen_addresses='' -p 5432 -F $(cat "$dir/options")" start >"$dir/pg_ctl.out" 2>&1 ||
    { echo "pg_ctl start failed (see $dir/pg_ctl.out and $dir/log)" >&2; exit 1; }
}

case $cmd in
  start)
    [ -n "$run_as" ] && chown postgres "$dir"
    $run_as "$bin/initdb" -D "$dir/data" -A trust -U brinwick -E UTF8 --locale=C --no-sync >"$dir/initdb.out" 2>&1 ||
      { echo "initdb failed (see $dir/initdb.out)" >&2; exit 1; }
    echo "$*" | $run_as tee "$dir/options" >/dev/null
    start_server
    printf 'postgresql://brinwick@/postgres?host=%s&port=5432\n' "$(printf %s "$dir" | sed 's|/|%2F|g')"
    ;;
  halt) $run_as "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 300 stop >"$dir/pg_ctl.out" 2>&1 ;;
  resume) start_server ;;
  stop) $run_as "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 300 stop >/dev/null 2>&1 ;;
  *) echo "throwaway_postgres.sh: unknown command $cmd" >&2; exit 2 ;;
esac
