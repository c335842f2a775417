#!/usr/bin/env bash
# The long soak: random play through the headless runner built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-test/, as ./test makes it), one player per seed side by
# side, an hour of virtual time each by default. Each player's resident memory goes to
# build-test/soak/rss-SEED.csv every 10 virtual seconds; the run fails on a sanitizer report,
# a runner that ends early, a screen never reached, or memory that rises more than 64 MB from
# the first quarter of a run to its last. The sanitized game runs at about a third to a half of
# real time, so an hour of virtual play takes two to three hours.
# usage: scripts/soak.sh [SEEDS [VIRTUAL-SECONDS [WALL-LIMIT-SECONDS]]]   (default 1,2,3 3600)
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-1,2,3}
seconds=${2:-3600}
limit=${3:-}
scripts/deps.sh test
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DBRINWICK_SANITIZE=ON >/dev/null
cmake --build build-test -j"${JOBS:-$(nproc)}" --target brinwick-headless brinwick game_assets
mkdir -p build-test/soak
python3 tools/soak/soak.py --runner build-test/tools/headless/brinwick-headless --game build-test/game \
  --seeds "$seeds" --seconds "$seconds" ${limit:+--wall-limit "$limit"} --max-growth-mb 64 \
  --require 1,2,3,4,5,51,52,53,54,55,7,8,33,34,35,36 \
  --log build-test/soak/rss-SEED.csv --work build-test/soak/work
