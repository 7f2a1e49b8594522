#!/usr/bin/env bash
# Builds nvman with its tests (warnings are errors) and runs every test.
# NVMAN_BUILD_DIR chooses the build folder (default build); NVMAN_SANITIZE=1
# builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh" tests
build="${NVMAN_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -DNVMAN_TESTS=ON -DNVMAN_WERROR=ON \
  -DNVMAN_SANITIZE="${NVMAN_SANITIZE:-0}" >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
