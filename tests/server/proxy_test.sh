#!/usr/bin/env bash
# Two brinwick-scores instances on one PostgreSQL database, on two addresses of the machine,
# behind nginx configured as in server/README.md (the proxy trusted with --trusted-proxy): 16
# game clients send scores through the proxy while one instance is killed with SIGKILL and
# started again. Every acknowledged submission must be in the table once, the page through the
# proxy must list the best of them, and a client may be refused only by a request that was in
# the killed instance's hands.
# Usage: proxy_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scores=$build/server/brinwick-scores
load=$build/server/brinwick-scores-load
command -v nginx >/dev/null || { echo "FAIL: nginx is not installed (scripts/packages-test.txt)" >&2; exit 1; }

tmp=$(mktemp -d)
# Readable by nginx's workers and by the postgres account, which the server runs as under root.
chmod 755 "$tmp"
pids=()
pg=$tmp/pg
cleanup() {
  # SIGTERM: nginx's master then ends its workers too.
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  [ -d "$pg/data" ] && sh "$source/server/throwaway_postgres.sh" stop "$pg" || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Waits up to a minute (a loaded machine) for the command to succeed.
wait_for() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

mkdir "$pg"
url=$(sh "$source/server/throwaway_postgres.sh" start "$pg")
# Three ports the kernel hands out, free a moment ago: one for each instance and one for nginx.
read -r port_a port_b port_n < <(python3 -c '
import socket
s = [socket.socket() for _ in range(3)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')

# start_instance NAME ADDRESS PORT
start_instance() {
  "$scores" --listen "$2" --port "$3" --database "$url" --trusted-proxy 127.0.0.1 --tokens-per-minute 0 \
    --log-level error >"$tmp/$1.out" 2>&1 &
  echo $! >"$tmp/$1.pid"
  pids+=($!)
  wait_for grep -qs 'listening on' "$tmp/$1.out" || { cat "$tmp/$1.out" >&2; fail "instance $1 did not start"; }
}
start_instance a 127.0.0.11 "$port_a"
start_instance b 127.0.0.12 "$port_b"

# The configuration of server/README.md, without TLS, on the two instances.
cat >"$tmp/nginx.conf" <<CONF
daemon off;
worker_processes 2;
pid $tmp/nginx.pid;
error_log $tmp/nginx.err;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $tmp/body; proxy_temp_path $tmp/proxy; fastcgi_temp_path $tmp/fastcgi;
  uwsgi_temp_path $tmp/uwsgi; scgi_temp_path $tmp/scgi;
  upstream brinwick_scores {
    server 127.0.0.11:$port_a;
    server 127.0.0.12:$port_b;
    keepalive 16;
  }
  server {
    listen 127.0.0.1:$port_n;
    client_max_body_size 1k;
    client_header_timeout 10s;
    large_client_header_buffers 4 8k;
    location / {
      proxy_pass http://brinwick_scores;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host \$host;
      proxy_set_header X-Forwarded-For \$remote_addr;
      proxy_connect_timeout 2s;
      proxy_read_timeout 10s;
    }
  }
}
CONF
nginx -c "$tmp/nginx.conf" -p "$tmp" &
pids+=($!)
proxy=http://127.0.0.1:$port_n
world="/cgi/version.pl?prg=Brinwick&show&type=0"
wait_for curl -sf -o /dev/null "$proxy/" || { cat "$tmp/nginx.err" >&2; fail "nginx does not answer"; }

"$load" --server "$proxy" --database "$url" --clients 16 --seconds 20 --faults --tag proxy >"$tmp/load.out" 2>&1 &
load_pid=$!
# Mid-load: once entries are coming in through the proxy.
wait_for sh -c "curl -sf '$proxy$world' | grep -q 'class=\"name\"'" || fail "no entry came in through the proxy"
kill -KILL "$(cat "$tmp/a.pid")"
echo "instance a killed"
sleep 1
start_instance a 127.0.0.11 "$port_a"
echo "instance a started again"
wait "$load_pid" || true
cat "$tmp/load.out"
# (The load counts any refusal that is not a 503 as its failure; here a submission the killed
# instance had stored but not yet answered comes back refused: nginx passes it on to the other
# instance, where its token is used already. Such a one is in the table once, and counted below.)
grep -q 'accepted but missing 0, stored more than once 0' "$tmp/load.out" ||
  fail "an accepted entry is missing or doubled"
read -r accepted refused unavailable < <(sed -n 's/.*: accepted \([0-9]*\), refused \([0-9]*\) (\([0-9]*\) of them 503).*/\1 \2 \3/p' "$tmp/load.out")
[ "${accepted:-0}" -ge 100 ] || fail "only ${accepted:-0} submissions accepted"
# Each of the 16 clients had at most one request in the killed instance's hands.
[ "${refused:-99}" -le 16 ] || {
  echo "nginx's errors, by kind:" >&2
  sed -E 's/^[0-9\/]+ [0-9:]+ \[[a-z]+\] [0-9#]+: (\*[0-9]+ )?//; s/, client:.*//' "$tmp/nginx.err" | sort | uniq -c |
    sort -rn | head -12 >&2
  fail "$refused submissions refused while an instance answered"
}

# The page through the proxy, and from each instance, lists the same best 100 (each instance's
# copy is read again within a second).
same_pages() {
  local p a b
  p=$(curl -sf "$proxy$world") && a=$(curl -sf "http://127.0.0.11:$port_a$world") &&
    b=$(curl -sf "http://127.0.0.12:$port_b$world") && [ "$p" = "$a" ] && [ "$p" = "$b" ] &&
    [ "$(printf %s "$p" | grep -c 'class="name"')" -eq 100 ]
}
wait_for same_pages || fail "the pages through the proxy and of the instances differ or do not hold 100 entries"
echo "proxy test: $accepted accepted, $refused refused ($unavailable of them 503), the page the same everywhere"
