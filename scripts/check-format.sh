#!/usr/bin/env bash
# Checks that our C and C++ code follows .clang-format: clang-format 14 in dry-run mode over
# every source and header under src/ tests/ tools/ server/ of a tree (the top of this one by
# default). Exit status 0 when nothing would change; 1 with clang-format's report of each
# line that would, and the command that formats them.
# usage: scripts/check-format.sh [TREE]
set -euo pipefail
tree=${1:-$(dirname "$0")/..}
cd "$tree"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check-format.sh: clang-format 14 is not installed (scripts/deps.sh test installs it)" >&2
  exit 2
fi
files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  find src tests tools server -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) \
    -print0 2>/dev/null | sort -z)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format.sh: no sources under src/ tests/ tools/ server/ of $tree" >&2
  exit 2
fi
if ! "$format" --dry-run -Werror "${files[@]}"; then
  echo "Some lines are not laid out as .clang-format asks; format them with:" >&2
  echo "  git ls-files -z src tests tools server | grep -zE '\.(h|hpp|c|cc|cpp)\$' | xargs -0 clang-format-14 -i" >&2
  exit 1
fi
echo "${#files[@]} files follow .clang-format"
