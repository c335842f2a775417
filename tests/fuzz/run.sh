#!/usr/bin/env bash
# Builds the fuzz targets with clang through CMake (-DBRINWICK_FUZZ=ON, libFuzzer, ASan, UBSan)
# and runs them one after the other, each from its seeds and the corpus of earlier runs.
# Usage: tests/fuzz/run.sh [SECONDS] [TARGET...]   (default 120 s each; every NAME_fuzz.cpp here)
#   FUZZ_OUT   build folder (default build-fuzz)     FUZZ_RUNS  stop after this many executions
#   FUZZ_MAX_LEN  longest input (default 4096)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${FUZZ_OUT:-$root/build-fuzz}"
seconds="${1:-120}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/*_fuzz.cpp; do
    f=${f##*/}
    targets+=("${f%_fuzz.cpp}")
  done
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$out" -DBRINWICK_FUZZ=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out" -j"${FUZZ_JOBS:-8}" --target fuzz_targets >/dev/null

status=0
for t in "${targets[@]}"; do
  bin="$out/tests/fuzz/${t}_fuzz"
  [ -x "$bin" ] || { echo "run.sh: no fuzz target '$t'" >&2; exit 2; }
  corpus="$out/corpus-$t"
  mkdir -p "$corpus" "$out/artifacts"
  echo "== $t: up to $seconds s${FUZZ_RUNS:+ or $FUZZ_RUNS runs}"
  "$bin" "$corpus" "$out/tests/fuzz/$t-seeds" -artifact_prefix="$out/artifacts/$t-" \
    -max_total_time="$seconds" ${FUZZ_RUNS:+-runs="$FUZZ_RUNS"} -rss_limit_mb=1024 -malloc_limit_mb=256 \
    -max_len="${FUZZ_MAX_LEN:-4096}" -print_final_stats=1 || status=1
done
exit $status
