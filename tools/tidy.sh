#!/usr/bin/env bash
# clang-tidy (the checks of .clang-tidy) on the C++ files a change brought:
# those added or changed between BASE and HEAD under src/, support/ and
# tools/. BASE is HEAD's first parent by default: on a merge, the files the
# merged branch changed; on a plain commit, its own. A first commit, or a
# clone without the parent, has nothing to check. The build folder must hold
# compile_commands.json (tools/test.sh makes it).
# Usage: tools/tidy.sh [BASE]   (NVMAN_BUILD_DIR: the build folder)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build="${NVMAN_BUILD_DIR:-$top/build}"
bash tools/deps.sh tidy
base=${1:-HEAD^1}
if ! git rev-parse --verify --quiet "$base^{commit}" >/dev/null; then
  echo "== clang-tidy: no $base to compare with, nothing to check"
  exit 0
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tools/tidy.sh: no $build/compile_commands.json (build first: tools/test.sh)" >&2
  exit 1
fi
mapfile -t files < <(git diff --name-only --no-renames --diff-filter=AM "$base" HEAD -- \
  'src/*.cpp' 'support/*.cpp' 'tools/*.cpp')
if [ ${#files[@]} -eq 0 ]; then
  echo "== clang-tidy: no C++ source changed since $base"
  exit 0
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
echo "== clang-tidy on ${#files[@]} file(s) changed since $base"
# What clang-tidy finds, without its counts of the warnings it did not show.
log=$(mktemp "${TMPDIR:-/tmp}/nvman-tidy.XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${files[@]}" | xargs -P "${NVMAN_JOBS:-$(nproc)}" -n 4 "$tidy" -p "$build" --quiet >"$log" 2>&1 ||
  status=$?
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" || true
exit $status
