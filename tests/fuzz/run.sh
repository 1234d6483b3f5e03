#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build folder and runs them within one bounded
# time (FUZZ_SECONDS in all, shared evenly).
# Fails on a crash, a hang, a leak or any sanitizer report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${QUORVANE_FUZZ_BUILD:-$root/build-fuzz}
targets=(fuzz_note_list fuzz_ai_reply fuzz_store_file)
total=${FUZZ_SECONDS:-40}
seconds=$(( total / ${#targets[@]} > 5 ? total / ${#targets[@]} : 5 ))

cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp "$here/seeds/$target"/* "$corpus"/
  echo "== $target for ${seconds}s"
  log="$build/$target.log"
  # The fuzzer's progress goes to a log; a failure prints its end.
  if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/$target-" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzzing failed: $target"
    exit 1
  fi
  grep -E "^Done [0-9]+ runs" "$log" || true
done
echo "fuzzing passed"
