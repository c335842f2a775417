#!/usr/bin/env bash
# Builds the pack/BMP fuzz target with clang (libFuzzer, ASan, UBSan) and runs it.
# Usage: tests/fuzz/run.sh [SECONDS] (default 120). Seeds are made from the test BMP layouts.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${FUZZ_OUT:-$root/build-fuzz}"
seconds="${1:-120}"
mkdir -p "$out/corpus" "$out/artifacts"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" $(pkg-config --cflags freetype2 fontconfig) \
  "$here/pack_fuzz.cpp" "$root/src/graphics/ddutil.cpp" "$root/src/platform/bitmap.cpp" \
  "$root/src/platform/gdi.cpp" "$root/src/platform/gdi_font.cpp" "$root/src/platform/surface.cpp" \
  $(pkg-config --libs freetype2 fontconfig) -o "$out/pack_fuzz"
clang++ -std=c++20 -O1 -I"$root/src" -I"$root/tests" "$here/make_seeds.cpp" -o "$out/make_seeds"
"$out/make_seeds" "$out/corpus"
"$out/pack_fuzz" "$out/corpus" -artifact_prefix="$out/artifacts/" -max_total_time="$seconds" \
  -rss_limit_mb=1024 -malloc_limit_mb=256 -max_len="${FUZZ_MAX_LEN:-4096}" -print_final_stats=1
