#!/usr/bin/env bash
# The formatter check: passes on a small tree laid out as .clang-format asks, fails on the same
# tree with one misformatted line in tests/ (and names that file), and passes on the project.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
check=$here/scripts/check-format.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/tree/src/game" "$work/tree/tests/game"
cp "$here/.clang-format" "$work/tree/"
printf '#pragma once\n\nint Twice(int x);\n' >"$work/tree/src/game/twice.h"
printf '#include "game/twice.h"\n\nint Twice(int x) { return 2 * x; }\n' >"$work/tree/src/game/twice.cpp"
printf '#include "game/twice.h"\n\nint Four() { return Twice(2); }\n' >"$work/tree/tests/game/twice_test.cpp"

out=$("$check" "$work/tree" 2>&1) || fail "a formatted tree was refused: $out"
echo "formatted tree: $out"

# One line with its spaces out of place, in tests/.
printf '#include "game/twice.h"\n\nint Four()   {return Twice( 2 );}\n' >"$work/tree/tests/game/twice_test.cpp"
status=0
out=$("$check" "$work/tree" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "a misformatted line in tests/ gave status $status, not 1: $out"
grep -q 'tests/game/twice_test.cpp:3' <<<"$out" || fail "the report does not name tests/game/twice_test.cpp:3: $out"
echo "misformatted line found: $(grep -m1 'twice_test.cpp' <<<"$out")"

out=$("$check" "$here" 2>&1) || fail "the project's code is not formatted: $(tail -40 <<<"$out")"
echo "project: $out"
