#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them from their checked-in corpora in
# fuzz/corpus/. Fails when a target crashes or breaks one of its properties.
#
#   tools/fuzz.sh [TARGET...]            the check CI runs: every target from
#                                        its corpus with a fixed seed and a
#                                        fixed number of executions, so the
#                                        same tree always gives the same verdict
#   tools/fuzz.sh --explore [TARGET...]  the long hunt for new faults: a random
#                                        seed, FUZZ_SECONDS (default 600) each,
#                                        not for CI
#
# FUZZ_RUNS sets the executions of the check (default 200000 a target, fewer
# for the slow ones), FUZZ_SEED its seed (default 1).
# Nothing is written into the clone: the build, the inputs found and the
# crashing inputs live in NVMAN_FUZZ_BUILD_DIR (default a folder named after
# the commit's tree under the system's temporary directory; another folder
# gives other, but again repeatable, runs). An input worth keeping is
# reduced (the target with -minimize_crash=1 for a crash, -merge=1 for new
# coverage) and copied into fuzz/corpus/TARGET/ by hand; one that showed a
# fault becomes a unit-test case as well.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

explore=0
if [ "${1:-}" = --explore ]; then
  explore=1
  shift
fi

bash "$top/tools/deps.sh" fuzz
# The targets are built from fixed paths: the paths of the sources end up in
# the binaries, and a binary that differs tries other inputs from the same
# seed. The folder is named after the commit's tree, so that the same tree
# builds the same targets wherever it is cloned, and the sources are reached
# through a link in it.
if tree=$(git -C "$top" rev-parse HEAD^{tree} 2>/dev/null); then
  place="${TMPDIR:-/tmp}/nvman-fuzz-$(id -u)-$tree"
else
  place="${TMPDIR:-/tmp}/nvman-fuzz-$(id -u)-$(printf '%s' "$top" | cksum | cut -d' ' -f1)"
fi
mkdir -p "$place"
# Two checks of the same tree share the folder: one waits for the other.
if command -v flock >/dev/null 2>&1; then
  exec 9>"$place/lock"
  flock 9
fi
ln -sfn "$top" "$place/src"
build="${NVMAN_FUZZ_BUILD_DIR:-$place/build}"

echo "== building the fuzz targets in $build"
cmake -S "$place/src" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNVMAN_FUZZ=ON -DNVMAN_SANITIZE=ON -DNVMAN_TESTS=OFF -DNVMAN_WERROR=ON >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$top"/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

# The check's executions a target, about half a minute each: the whole
# program runs a session for every input and the help viewer draws pages,
# many times slower than the file readers.
check_runs() {
  if [ -n "${FUZZ_RUNS:-}" ]; then
    echo "$FUZZ_RUNS"
    return
  fi
  case "$1" in
    program_fuzz) echo 10000 ;;
    help_page_fuzz) echo 50000 ;;
    *) echo 200000 ;;
  esac
}

# The same seed tries the same inputs only when the addresses do too: the
# comparisons the fuzzer learns from include pointers. So the check runs
# without address-space randomisation where the system lets it, and with the
# same folder, environment and arguments wherever the clone is, since those
# move the stack and the heap.
fixed=(env -i PATH=/usr/bin:/bin)
if [ "$explore" = 0 ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed+=(setarch "$(uname -m)" -R)
elif [ "$explore" = 0 ]; then
  echo "warning: address-space randomisation cannot be turned off here; runs may differ" >&2
fi

mkdir -p "$build/artifacts"
failed=()
summary=()
for t in "${targets[@]}"; do
  seeds="src/fuzz/corpus/$t"  # as seen from $place
  if [ ! -d "$top/fuzz/corpus/$t" ]; then
    echo "no corpus for $t in fuzz/corpus/" >&2
    exit 1
  fi
  log="$build/$t.log"
  if [ "$explore" = 1 ]; then
    # Inputs found are kept from run to run in the build folder.
    work="$build/corpus/$t"
    mkdir -p "$work"
    seconds="${FUZZ_SECONDS:-600}"
    echo "== exploring $t for ${seconds}s with a random seed"
    bounds=(-seed=0 -max_total_time="$seconds")
  else
    # A fresh, empty folder for the inputs found, so that nothing of an
    # earlier run changes what this one tries.
    work="$build/check-$t"
    rm -rf "$work"
    mkdir -p "$work"
    runs=$(check_runs "$t")
    echo "== checking $t: $runs executions, seed ${FUZZ_SEED:-1}"
    bounds=(-seed="${FUZZ_SEED:-1}" -runs="$runs" -reload=0)
  fi
  status=0
  (cd "$place" && "${fixed[@]}" "$build/$t" "${bounds[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$work" "$seeds") >"$log" 2>&1 || status=$?
  [ "$explore" = 1 ] || rm -rf "$work"
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    failed+=("$t")
    summary+=("$t: FAILED (exit $status) after ${done_runs:-?} executions, see $log")
  else
    summary+=("$t: ${done_runs:-?} executions, no fault")
  fi
done

echo "== fuzz summary"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "the inputs that did it are in $build/artifacts/" >&2
  exit 1
fi
