#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz, or NVMAN_FUZZ_BUILD_DIR) and runs
# each for FUZZ_SECONDS (default 60) from its seed corpus in fuzz/corpus/.
# Fails when a target crashes or breaks one of its properties; the input that
# did it is left in build-fuzz/artifacts/. Arguments name targets to run
# (default all). New corpus entries go to build-fuzz/corpus/, never into the
# clone.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh" fuzz
build="${NVMAN_FUZZ_BUILD_DIR:-$top/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"

cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNVMAN_FUZZ=ON -DNVMAN_SANITIZE=ON -DNVMAN_TESTS=OFF -DNVMAN_WERROR=ON >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$top"/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

mkdir -p "$build/artifacts"
failed=()
summary=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  seeds="$top/fuzz/corpus/$t"
  mkdir -p "$work" "$seeds"
  log="$build/$t.log"
  echo "== fuzzing $t for ${seconds}s"
  status=0
  "$build/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$work" "$seeds" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    failed+=("$t")
    summary+=("$t: FAILED (exit $status) after ${runs:-?} executions, see $log")
  else
    summary+=("$t: ${runs:-?} executions, no crash")
  fi
done

echo "== fuzz summary"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "crashing inputs are in $build/artifacts/" >&2
  exit 1
fi
