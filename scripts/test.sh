#!/usr/bin/env bash
# Builds the release tests and runs them; with --sanitize also the debug build under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS="$(nproc)"
cmake --preset release >/dev/null
cmake --build --preset release -j"$JOBS"
ctest --preset release -j"$JOBS"
if [ "${1:-}" = "--sanitize" ]; then
  cmake --preset debug >/dev/null
  cmake --build --preset debug -j"$JOBS"
  ctest --preset debug -j"$JOBS"
fi
