#!/usr/bin/env bash
# Builds the Debian package: a release build in build-pkg/ (no tests) with Debian's build flags,
# then CPack.
# Usage: packaging/make-deb.sh   ->  build-pkg/brinwick_VERSION_ARCH.deb (its path is printed)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${PKG_OUT:-$root/build-pkg}"
"$root/scripts/deps.sh" play
# Debian's hardening flags (stack protector, fortified calls, read-only relocations, bind now).
flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
cxxflags="$flags $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
cflags="$flags $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS)"
ldflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DBRINWICK_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$out" -j"${PKG_JOBS:-8}"
(cd "$out" && cpack -G DEB >/dev/null)
ls "$out"/brinwick_*.deb
