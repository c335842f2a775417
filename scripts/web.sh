#!/usr/bin/env bash
# Builds the game for the browser: installs emscripten, fetches the source packages of zlib,
# libxmp and FreeType into a cache folder outside the source tree, builds them for wasm, then the
# game, and leaves the page in build-web/ (or OUT).
#
# Usage: scripts/web.sh [OUT]         the page into OUT (default build-web/)
#        scripts/web.sh test-deps DIR what the browser suite needs beside it: npm, and puppeteer-core
#                                     installed into DIR
#
# Environment: BRINWICK_WEB_CACHE  the cache folder (default ~/.cache/brinwick-web)
#              BRINWICK_NATIVE     a native build folder that has the forge's outputs already
#                                  (default: one of its own, OUT/.build/native)
#              WEB_JOBS            parallel jobs (default 4)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${BRINWICK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brinwick-web}
jobs=${WEB_JOBS:-4}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "web.sh: this step needs root: $*" >&2
    exit 1
  fi
}

apt_install() {
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "$@"
}

if [ "${1:-}" = test-deps ]; then
  # Debian's npm, unless the machine's node already brings one (nodesource's does, and conflicts
  # with Debian's package).
  command -v npm >/dev/null 2>&1 || apt_install npm
  # The suite's modules in a folder of the caller's (a build folder), never in the source tree.
  dir=${2:?usage: scripts/web.sh test-deps FOLDER}
  mkdir -p "$dir"
  if ! cmp -s "$root/tests/web/package-lock.json" "$dir/package-lock.json" || [ ! -d "$dir/node_modules/puppeteer-core" ]; then
    cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$dir/"
    # puppeteer-core never downloads a browser; the suite drives the system's chromium.
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
  exit 0
fi

out=$(mkdir -p "${1:-$root/build-web}" && cd "${1:-$root/build-web}" && pwd)

# --- emscripten, from Debian ---------------------------------------------------------------
if ! command -v emcc >/dev/null 2>&1; then
  echo "web.sh: installing emscripten"
  apt_install emscripten
fi
# The page carries the game's text face and the default face the font table names.
for f in /usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf:fonts-comfortaa \
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:fonts-dejavu-core; do
  [ -f "${f%%:*}" ] || apt_install "${f##*:}"
done
# Debian's emcc runs its JavaScript tools with node's system modules.
export NODE_PATH=/usr/share/nodejs

# --- the three source packages ---------------------------------------------------------------
mkdir -p "$cache/src"
fetched() { ls -d "$cache/src/$1"-[0-9]*/ >/dev/null 2>&1; }
have_sources() { (cd "$cache/src" && apt-get source --print-uris zlib >/dev/null 2>&1); }
# Once the three are in the cache, apt is not asked again.
if ! { fetched zlib && fetched libxmp && fetched freetype; } && ! have_sources; then
  list=/etc/apt/sources.list.d/brinwick-web-src.sources
  if [ ! -e "$list" ]; then
    # A deb-src entry for the mirror and suites the machine's own deb entries name.
    uris=$(grep -h -E '^(URIs|deb) ' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null |
      grep -m1 -E 'debian(/| |$)' | awk '{print $2}' || true)
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    echo "web.sh: no deb-src entry found; adding $list for ${uris:-http://deb.debian.org/debian} $suite"
    printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "${uris:-http://deb.debian.org/debian}" "$suite" "$suite" | as_root tee "$list" >/dev/null
  fi
  as_root apt-get -o DPkg::Lock::Timeout=600 update -q
fi
for pkg in zlib libxmp freetype; do
  if ! fetched "$pkg"; then
    echo "web.sh: fetching the source package $pkg"
    (cd "$cache/src" && apt-get source -q "$pkg" >/dev/null)
  fi
done
srcdir() { ls -d "$cache/src/$1"-[0-9]*/ | head -1; }

prefix=$cache/wasm
mkdir -p "$prefix/lib" "$prefix/include"
cflags="-O2 -pthread"

# zlib: its library sources, compiled directly.
if [ ! -f "$prefix/lib/libz.a" ]; then
  echo "web.sh: building zlib"
  z=$(srcdir zlib)
  rm -rf "$cache/build/zlib" && mkdir -p "$cache/build/zlib"
  for f in adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress uncompr gzclose gzlib gzread gzwrite; do
    emcc $cflags -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$z/$f.c" -o "$cache/build/zlib/$f.o"
  done
  emar rcs "$prefix/lib/libz.a" "$cache/build/zlib"/*.o
  cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"
fi

# FreeType, with the zlib above.
if [ ! -f "$prefix/lib/libfreetype.a" ]; then
  echo "web.sh: building FreeType"
  rm -rf "$cache/build/freetype"
  emcmake cmake -S "$(srcdir freetype)" -B "$cache/build/freetype" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="-pthread" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" >/dev/null
  cmake --build "$cache/build/freetype" -j"$jobs" >/dev/null
  cmake --install "$cache/build/freetype" >/dev/null
fi

# libxmp: its own build, a static library only; the game's modules need no depackers and no
# ProWizard converters.
if [ ! -f "$prefix/lib/libxmp.a" ]; then
  echo "web.sh: building libxmp"
  rm -rf "$cache/build/libxmp" && cp -a "$(srcdir libxmp)" "$cache/build/libxmp"
  (
    cd "$cache/build/libxmp"
    CFLAGS="$cflags" emconfigure ./configure --host=wasm32-unknown-emscripten --enable-static --disable-shared \
      --disable-depackers --disable-prowizard --prefix="$prefix" >/dev/null
    emmake make -j"$jobs" >/dev/null
    cp lib/libxmp.a "$prefix/lib/"
    cp include/xmp.h "$prefix/include/"
  )
fi

# --- the forge's outputs, natively ------------------------------------------------------------
native=${BRINWICK_NATIVE:-$out/.build/native}
if [ ! -f "$native/generated/effect_recordings.cpp" ] || [ ! -f "$native/game/Data/Data.pp" ]; then
  echo "web.sh: building the pictures, music and effects natively in $native"
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release -DBRINWICK_TESTS=OFF >/dev/null
  cmake --build "$native" -j"$jobs" --target game_assets effect_sources >/dev/null
fi

# --- the game -----------------------------------------------------------------------------------
echo "web.sh: building the game for the browser"
emcmake cmake -S "$root/web" -B "$out/.build/wasm" -DCMAKE_BUILD_TYPE=Release -DBRINWICK_WEB_PREFIX="$prefix" \
  -DBRINWICK_NATIVE="$native" -DBRINWICK_PAGE="$out" >/dev/null
cmake --build "$out/.build/wasm" -j"$jobs"
echo "web.sh: the page is in $out"
