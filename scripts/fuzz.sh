#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build/fuzz (a build folder of their own) and runs them (docs/reliability.md).
#   scripts/fuzz.sh                    every target in turn, 60 s each
#   scripts/fuzz.sh TARGET [SECONDS]   one target (store leaderboard settings scene script notes
#                                      recipe animation outline), 60 s by default
# Environment: JOBS (build jobs, default 4), FUZZ_JOBS (fuzzing processes for one target, default 1).
# Inputs libFuzzer finds go to build/fuzz/corpus/TARGET, seeded from fuzz/corpus/TARGET. A crash
# is written as build/fuzz/crash-TARGET-*; once mended, copy it into fuzz/corpus/TARGET/ so every
# build's CTest case fuzz.TARGET runs it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS=(store leaderboard settings scene script notes recipe animation outline)
# Only this script needs clang and its sanitizer and fuzzer runtimes; players and CI do not.
PACKAGES=(clang libclang-rt-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
bash scripts/setup.sh

if (($# > 0)); then
  case " ${TARGETS[*]} " in
    *" $1 "*) TARGETS=("$1") ;;
    *) echo "fuzz.sh: no target named $1 (targets: ${TARGETS[*]})" >&2; exit 2 ;;
  esac
fi
SECONDS_EACH="${2:-60}"
if ! [[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] || ((SECONDS_EACH < 1)); then
  echo "fuzz.sh: SECONDS must be a whole number of seconds, 1 or more" >&2
  exit 2
fi

BUILD=build/fuzz
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELLINOR_SANITIZE=ON -DVELLINOR_LIBFUZZER=ON -DVELLINOR_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"${JOBS:-4}" --target "${TARGETS[@]/#/fuzz_}"

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
# Leaks are not faults of one input here (caches live as long as the process).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
status=0
for t in "${TARGETS[@]}"; do
  mkdir -p "$BUILD/corpus/$t"
  echo "== fuzz_$t for $SECONDS_EACH s"
  extra=()
  if ((${FUZZ_JOBS:-1} > 1)); then extra+=(-fork="${FUZZ_JOBS}"); fi
  # The words of the shipped files keep mutations in the shape the readers take.
  if [ -f "fuzz/$t.dict" ]; then extra+=(-dict="fuzz/$t.dict"); fi
  if ! "$BUILD/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$BUILD/crash-$t-" "${extra[@]}" \
       "$BUILD/corpus/$t" "fuzz/corpus/$t"; then
    echo "fuzz.sh: fuzz_$t found a fault; the input is in $BUILD/crash-$t-*" >&2
    status=1
  fi
done
exit $status
