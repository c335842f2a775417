#!/usr/bin/env bash
# The long soak: random play through the headless runner built with AddressSanitizer and
# UndefinedBehaviorSanitizer, optimised (build-soak/, RelWithDebInfo: the sanitizers see the
# same faults and the game runs several times faster than in the Debug build of ./test), one
# player per seed side by side, an hour of virtual time each by default. Each player's resident
# memory goes to build-soak/soak/rss-SEED.csv every 10 virtual seconds; the run fails on a
# sanitizer report, a runner that ends early, a screen never reached, or memory that rises more
# than 64 MB from the first quarter of a run to its last. The sanitized game runs at about two
# to three times real time here, so an hour of virtual play takes twenty to thirty minutes.
# Every game is recorded, and each replay left in a player's folder must verify afterwards.
# usage: scripts/soak.sh [SEEDS [VIRTUAL-SECONDS [WALL-LIMIT-SECONDS]]]   (default 1,2,3 3600)
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-1,2,3}
seconds=${2:-3600}
limit=${3:-}
scripts/deps.sh test
cmake -S . -B build-soak -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINWICK_SANITIZE=ON -DBRINWICK_TESTS=OFF >/dev/null
cmake --build build-soak -j"${JOBS:-$(nproc)}" --target brinwick-headless brinwick game_assets
mkdir -p build-soak/soak
python3 tools/soak/soak.py --runner build-soak/tools/headless/brinwick-headless --game build-soak/game \
  --seeds "$seeds" --seconds "$seconds" ${limit:+--wall-limit "$limit"} --max-growth-mb 64 --record \
  --require Menu,Game,Options,HighScores,Help1,Help2,Help3,Help4,Help5,Help6,ExitConfirm,ClearScores,Pause,NameEntry,SendScore,QuitGame \
  --log build-soak/soak/rss-SEED.csv --work build-soak/soak/work
