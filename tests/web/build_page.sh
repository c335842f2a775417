#!/usr/bin/env bash
# Builds the browser page for the web suites: scripts/web.sh, then the suite's node modules.
# Usage: tests/web/build_page.sh SOURCE-DIR OUT NODE-DIR   (BRINWICK_NATIVE names the native build)
# The page must build. The modules come from the npm registry: when it cannot be reached (a
# machine without its network, or one whose TLS certificate the system does not trust), the
# reason is left in NODE-DIR/unavailable and the browser suite reports itself skipped with it.
set -euo pipefail
"$1/scripts/web.sh" "$2"
mkdir -p "$3"
rm -f "$3/unavailable"
if ! "$1/scripts/web.sh" test-deps "$3" >"$3/test-deps.log" 2>&1; then
  cat "$3/test-deps.log"
  { echo "puppeteer-core could not be installed from the npm registry:"; grep -E 'ERR|error' "$3/test-deps.log" | sed -n 1,5p || true; } >"$3/unavailable"
  cat "$3/unavailable"
fi
