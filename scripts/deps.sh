#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, when any is missing.
# Usage: scripts/deps.sh [play|all|test]
#   play: the game's build (packages-build.txt); all: also the score server and the Debian
#   packages (packages-server.txt); test: all of that and what only the test run needs
#   (packages-test.txt).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:-play}

case $mode in
  play) lists=(build) ;;
  all) lists=(build server) ;;
  test) lists=(build server test) ;;
  *)
    echo "usage: scripts/deps.sh [play|all|test]" >&2
    exit 2
    ;;
esac
pkgs=
for list in "${lists[@]}"; do
  pkgs="$pkgs $(grep -v '^#' "$here/packages-$list.txt" | tr '\n' ' ')"
done

missing=()
for p in $pkgs; do
  [ -n "$p" ] || continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -q || true
  apt-get install -y -q --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -q || true
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "Some packages are missing. Install them with:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
