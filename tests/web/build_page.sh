#!/usr/bin/env bash
# Builds the browser page for the web suites: the suite's node modules, then scripts/web.sh.
# Usage: tests/web/build_page.sh SOURCE-DIR OUT NODE-DIR   (BRINWICK_NATIVE names the native build)
set -euo pipefail
"$1/scripts/web.sh" test-deps "$3"
"$1/scripts/web.sh" "$2"
