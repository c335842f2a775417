#!/bin/sh
# The Debian package CPack makes from this build installs into a scratch dpkg root, answers
# --version from there, and purges without leaving a file (packaging/check-deb.sh).
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
set -- "$out"/brinwick_*.deb
[ -f "$1" ] || { echo "FAIL: cpack made no package" >&2; exit 1; }
bash "$source/packaging/check-deb.sh" "$1"
