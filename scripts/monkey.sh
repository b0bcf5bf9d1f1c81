#!/usr/bin/env bash
# Long monkey runs (docs/reliability.md): seeds FIRST to FIRST+COUNT-1, SECONDS of game time each,
# JOBS at a time, each from an empty user folder, under the sanitizer build (build/debug) unless
# VELLINOR is set to another binary. Prints one line a seed and a summary; exits 1 on any fault.
#   scripts/monkey.sh [FIRST] [COUNT] [SECONDS] [JOBS]     default 1 20 600 2
set -euo pipefail
cd "$(dirname "$0")/.."
FIRST="${1:-1}" COUNT="${2:-20}" SECONDS_EACH="${3:-600}" JOBS="${4:-2}"
for v in "$FIRST" "$COUNT" "$SECONDS_EACH" "$JOBS"; do
  if ! [[ "$v" =~ ^[0-9]+$ ]]; then echo "monkey.sh: arguments are whole numbers" >&2; exit 2; fi
done
if [ -z "${VELLINOR:-}" ]; then
  bash scripts/setup.sh
  cmake --preset debug >/dev/null
  cmake --build --preset debug -j"${BUILD_JOBS:-4}" --target vellinor
  VELLINOR=build/debug/vellinor
fi
OUT=build/monkey
rm -rf "$OUT"
mkdir -p "$OUT"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
start=$(date +%s)
seq "$FIRST" $((FIRST + COUNT - 1)) | xargs -P "$JOBS" -I{} sh -c \
  'begin=$(date +%s); "$0" --headless --user-dir "$1/user-{}" --monkey {} --seconds "$2" >"$1/{}.log" 2>&1; \
   echo "$? $(( $(date +%s) - begin ))" >"$1/{}.status"' "$VELLINOR" "$OUT" "$SECONDS_EACH"
faults=0 real=0
for s in $(seq "$FIRST" $((FIRST + COUNT - 1))); do
  read -r rc took <"$OUT/$s.status"
  real=$((real + took))
  if [ "$rc" = 0 ]; then
    echo "seed $s: $(grep -o '[0-9]* actions.*' "$OUT/$s.log" | head -1) (${took} s)"
  else
    faults=$((faults + 1))
    echo "seed $s: FAULT (status $rc), see $OUT/$s.log:"
    grep -E "fault|ERROR|runtime error|repeat" "$OUT/$s.log" | head -5 | sed 's/^/    /'
  fi
done
echo "monkey.sh: $COUNT seeds, $SECONDS_EACH s of game time each, $real s of run time in all," \
     "$(( $(date +%s) - start )) s on the clock, $faults with a fault"
((faults == 0))
