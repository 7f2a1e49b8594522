#!/usr/bin/env bash
# Builds nvman with its tests (warnings are errors) and runs every test: the
# unit and program tests, the tmux journeys and the manual page's check.
# NVMAN_BUILD_DIR chooses the build folder (default build); NVMAN_SANITIZE=1
# builds with AddressSanitizer and UndefinedBehaviorSanitizer; NVMAN_JOBS sets
# the parallel jobs (default: one per processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh" tests
build="${NVMAN_BUILD_DIR:-$top/build}"
jobs="${NVMAN_JOBS:-$(nproc)}"
echo "== configuring $build"
cmake -S "$top" -B "$build" -DNVMAN_TESTS=ON -DNVMAN_WERROR=ON \
  -DNVMAN_SANITIZE="${NVMAN_SANITIZE:-0}" >/dev/null
echo "== building ($jobs jobs)"
cmake --build "$build" -j "$jobs"
echo "== running every test"
cd "$build"
ctest --output-on-failure -j "$jobs"
