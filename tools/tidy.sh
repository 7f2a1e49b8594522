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
# The Windows wing and program are checked in the Windows build's commands
# (NVMAN_WINDOWS_BUILD_DIR, which tools/windows_test.sh makes), for
# MinGW-w64's target and C++ headers.
windows_pattern='^src/(windows/|main_windows\.cpp)'
mapfile -t windows < <(printf '%s\n' "${files[@]}" | grep -E "$windows_pattern" || true)
mapfile -t files < <(printf '%s\n' "${files[@]}" | grep -vE "$windows_pattern" || true)
[ -n "${files[0]:-}" ] || files=()
[ -n "${windows[0]:-}" ] || windows=()
if [ ${#files[@]} -eq 0 ] && [ ${#windows[@]} -eq 0 ]; then
  echo "== clang-tidy: no C++ source changed since $base"
  exit 0
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
# What clang-tidy finds, without its counts of the warnings it did not show.
log=$(mktemp "${TMPDIR:-/tmp}/nvman-tidy.XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
if [ ${#files[@]} -gt 0 ]; then
  echo "== clang-tidy on ${#files[@]} file(s) changed since $base"
  printf '%s\n' "${files[@]}" | xargs -P "${NVMAN_JOBS:-$(nproc)}" -n 4 "$tidy" -p "$build" --quiet >"$log" 2>&1 ||
    status=$?
fi
wbuild="${NVMAN_WINDOWS_BUILD_DIR:-$top/build-windows}"
if [ ${#windows[@]} -gt 0 ] && [ -f "$wbuild/compile_commands.json" ]; then
  echo "== clang-tidy on ${#windows[@]} Windows file(s) changed since $base"
  cxx=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++ | head -1)
  printf '%s\n' "${windows[@]}" | xargs -P "${NVMAN_JOBS:-$(nproc)}" -n 4 "$tidy" -p "$wbuild" --quiet \
    --extra-arg=--target=x86_64-w64-windows-gnu --extra-arg=-isystem"$cxx" \
    --extra-arg=-isystem"$cxx/x86_64-w64-mingw32" >>"$log" 2>&1 || status=$?
elif [ ${#windows[@]} -gt 0 ]; then
  echo "== clang-tidy: ${#windows[@]} Windows file(s) changed, but $wbuild has no compile_commands.json" \
    "(tools/windows_test.sh makes it)"
fi
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" || true
exit $status
