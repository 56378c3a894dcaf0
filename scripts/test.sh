#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: once in a
# normal build, then once more with AddressSanitizer and
# UndefinedBehaviorSanitizer; then every fuzz target for 30 seconds
# (scripts/fuzz.sh), where a crash or hang found fails the run.
#   scripts/test.sh            all of it
#   scripts/test.sh --no-asan  skip the sanitizer pass
#   scripts/test.sh --no-fuzz  skip the fuzzing
set -euo pipefail
cd "$(dirname "$0")/.."
asan=1
fuzz=1
for a in "$@"; do
  case $a in
    --no-asan) asan=0 ;;
    --no-fuzz) fuzz=0 ;;
    *) echo "usage: scripts/test.sh [--no-asan] [--no-fuzz]" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
jobs=$(nproc)

build_and_test() {  # folder, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ $asan = 1 ]; then
  # halt on the first report so a sanitizer finding fails the run
  export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON -DTQ_BUILD_BENCH=OFF
fi
if [ $fuzz = 1 ]; then
  bash scripts/fuzz.sh "${TQ_FUZZ_SECONDS:-30}"
fi
