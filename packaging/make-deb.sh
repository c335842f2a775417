#!/usr/bin/env bash
# Builds the Debian package: a release build in build-pkg/ (no tests), then CPack.
# Usage: packaging/make-deb.sh   ->  build-pkg/brinwick_VERSION_ARCH.deb (its path is printed)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${PKG_OUT:-$root/build-pkg}"
"$root/scripts/deps.sh" play
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DBRINWICK_TESTS=OFF >/dev/null
cmake --build "$out" -j"${PKG_JOBS:-8}"
(cd "$out" && cpack -G DEB >/dev/null)
ls "$out"/brinwick_*.deb
