#!/usr/bin/env bash
# Builds the named C++ test programs with AddressSanitizer and UndefinedBehaviorSanitizer in a
# tree of their own, then runs each of them the given number of times and counts the runs
# that failed (a sanitizer report fails a run). With -j, that many runs go at once: a race
# at exit shows far more often on a loaded machine.
#
#   tests/sanitize.sh [-n RUNS] [-j PARALLEL] [-f GTEST_FILTER] TEST...
#   tests/sanitize.sh -n 120 -j 6 store_facility_test runtime_test
#
# QUORVANE_ASAN_DIR names the tree (default build-asan/ beside build/); QUORVANE_JOBS the
# build's parallel jobs (default 4). Answers 0 only when every run of every test passed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="${QUORVANE_ASAN_DIR:-$root/build-asan}"
runs=1
parallel=1
filter="*"
usage="usage: $0 [-n RUNS] [-j PARALLEL] [-f GTEST_FILTER] TEST..."
while getopts "n:j:f:" option; do
  case "$option" in
    n) runs="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    f) filter="$OPTARG" ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ "$#" -eq 0 ]; then
  echo "$usage" >&2
  exit 2
fi

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_TESTS=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$tree" -j"${QUORVANE_JOBS:-4}" --target "$@"

# Leaks are left out: GLib and GTK keep type data for the life of the process by design.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1:exitcode=23${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
status=0
for test in "$@"; do
  program="$tree/tests/$test"
  logs="$tree/sanitize-logs/$test"
  rm -rf "$logs"
  mkdir -p "$logs"
  # One run: its log is kept only when it failed.
  one_run() {
    if "$program" --gtest_filter="$filter" >"$logs/run-$1.log" 2>&1; then rm -f "$logs/run-$1.log"; fi
  }
  for ((run = 1; run <= runs; run++)); do
    one_run "$run" &
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  done
  wait
  failed=$(find "$logs" -name 'run-*.log' | wc -l)
  if [ "$failed" -eq 0 ]; then
    echo "$test: 0 of $runs runs failed"
  else
    echo "$test: $failed of $runs runs failed (their logs are in $logs)"
    status=1
  fi
done
exit "$status"
