#!/usr/bin/env bash
# The kill test (docs/reliability.md): a writer of the player's store killed again and again, half
# the time at a random moment and half the time at each step of a save or a recovery in turn, the
# file damaged or deleted beside its backup every few cycles; after each kill the store must load
# whole with nothing lost. CI runs a short form of the same test (150 cycles).
#   scripts/kill-test.sh [CYCLES]     default 10000
set -euo pipefail
cd "$(dirname "$0")/.."
CYCLES="${1:-10000}"
if ! [[ "$CYCLES" =~ ^[0-9]+$ ]] || ((CYCLES < 1)); then
  echo "kill-test.sh: CYCLES must be a whole number, 1 or more" >&2
  exit 2
fi
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"${JOBS:-4}" --target vellinor_tests
start=$(date +%s)
VELLINOR_KILL_CYCLES="$CYCLES" build/release/vellinor_tests --gtest_filter=PrefsTest.KillSoakAcrossSavesAndRecoveries
echo "kill-test.sh: $CYCLES cycles in $(( $(date +%s) - start )) s"
