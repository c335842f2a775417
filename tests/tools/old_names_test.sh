#!/bin/sh
# Fails when a name of the code's old vocabulary is found in the tree again (the list is the
# rename script's table; the script itself is left out).
set -eu
cd "$(dirname "$0")/../.."
exec python3 scripts/rename-vocabulary.py --check
