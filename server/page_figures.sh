#!/usr/bin/env bash
# The world page's rate against nginx serving the same bytes as a file, with the same client
# (ab, keep-alive and new connections), in the same run: a Release brinwick-scores on SQLite with
# a table of 100 entries, and nginx from Debian started on a free port of its own. Prints the
# requests a second of each, their ratio and the load average. Not part of the test run.
# Usage: server/page_figures.sh [BUILD_DIR] [REQUESTS] [CONCURRENCY]   (defaults: build 50000 16)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
requests=${2:-50000}
concurrency=${3:-16}
scores=${SCORES:-$build/server/brinwick-scores}
load=$build/server/brinwick-scores-load
for tool in "$scores" "$load" "$(command -v nginx || true)" "$(command -v ab || true)"; do
  [ -n "$tool" ] && [ -x "$tool" ] || { echo "needs brinwick-scores and brinwick-scores-load in $build, nginx and ab" >&2; exit 2; }
done
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

"$scores" --port 0 --database "sqlite:$tmp/scores.db" --tokens-per-minute 0 --log-level error \
  --connections-per-address 1000 >"$tmp/scores.out" 2>&1 &
pids+=($!)
for _ in $(seq 600); do grep -q 'listening on' "$tmp/scores.out" && break; sleep 0.1; done
base=$(grep -o 'http://[0-9.]*:[0-9]*' "$tmp/scores.out" | head -1)
[ -n "$base" ] || { cat "$tmp/scores.out" >&2; exit 1; }
"$load" --server "$base" --database "sqlite:$tmp/scores.db" --clients 4 --submissions 100 >/dev/null
world="/cgi/version.pl?prg=Brinwick&show&type=0"
mkdir -p "$tmp/www"
# Readable by nginx's workers, which run as another user when it is started as root.
chmod 755 "$tmp" "$tmp/www"
curl -s -o "$tmp/www/world.html" "$base$world"
chmod 644 "$tmp/www/world.html"

# nginx on a port picked by the kernel for a moment, as the only user of its folder.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$tmp/nginx.conf" <<CONF
daemon off;
worker_processes 4;
pid $tmp/nginx.pid;
error_log $tmp/nginx.err;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $tmp/body; proxy_temp_path $tmp/proxy; fastcgi_temp_path $tmp/fastcgi;
  uwsgi_temp_path $tmp/uwsgi; scgi_temp_path $tmp/scgi;
  server {
    listen 127.0.0.1:$port;
    root $tmp/www;
    location / { default_type "text/html; charset=utf-8"; }
  }
}
CONF
nginx -c "$tmp/nginx.conf" -p "$tmp" &
pids+=($!)
for _ in $(seq 600); do curl -s -o /dev/null "http://127.0.0.1:$port/world.html" && break; sleep 0.1; done
cmp -s "$tmp/www/world.html" <(curl -s "http://127.0.0.1:$port/world.html") || { echo "nginx does not serve the page" >&2; exit 1; }
echo "the page: $(stat -c %s "$tmp/www/world.html") bytes; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

rate() { ab "$@" 2>/dev/null | awk '/^Requests per second/ {print $4} /^Failed requests/ {f=$3} /^Non-2xx/ {n=$3} END {if (f+n > 0) print "failed " f+n > "/dev/stderr"}'; }
for mode in keep-alive new; do
  flags=(-n "$requests" -c "$concurrency")
  [ "$mode" = keep-alive ] && flags+=(-k)
  ours=$(rate "${flags[@]}" "$base$world")
  theirs=$(rate "${flags[@]}" "http://127.0.0.1:$port/world.html")
  home=$(rate "${flags[@]}" "$base/")
  awk -v m="$mode" -v o="$ours" -v t="$theirs" -v h="$home" 'BEGIN {
    printf "%-10s world page %8.0f req/s, nginx %8.0f req/s: %.2f x; home page %8.0f req/s (%.2f x)\n", m, o, t, o / t, h, h / t }'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
