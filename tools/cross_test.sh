#!/usr/bin/env bash
# Cross builds nvman with its tests for another architecture (warnings are
# errors) and runs every test: i386 on this x86-64 machine itself, the others
# under qemu-user (cmake/toolchain-ARCH.cmake), where the few checks qemu
# cannot host are skipped, each saying why.
# NVMAN_BUILD_DIR chooses the build folder (default build-ARCH); NVMAN_JOBS
# sets the parallel jobs (default: one per processor).
# --build-only and --test-only split the two, so that a build can go on beside
# other work and its tests run where nothing else is timed.
# Usage: tools/cross_test.sh [--build-only | --test-only] aarch64|armhf|i386|s390x
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_it=1 test_it=1
case "${1:-}" in
  --build-only) test_it=0; shift ;;
  --test-only) build_it=0; shift ;;
esac
arch=${1:-}
if [ ! -f "$top/cmake/toolchain-$arch.cmake" ]; then
  echo "usage: tools/cross_test.sh [--build-only | --test-only] aarch64|armhf|i386|s390x" >&2
  exit 2
fi
bash "$top/tools/deps.sh" tests cross
build="${NVMAN_BUILD_DIR:-$top/build-$arch}"
jobs="${NVMAN_JOBS:-$(nproc)}"
if [ $build_it = 1 ]; then
  echo "== configuring $build for $arch"
  options=(-DNVMAN_TESTS=ON -DNVMAN_WERROR=ON)
  [ -f "$build/CMakeCache.txt" ] || options+=(--toolchain "$top/cmake/toolchain-$arch.cmake")
  cmake -S "$top" -B "$build" "${options[@]}" >/dev/null
  echo "== building for $arch ($jobs jobs)"
  cmake --build "$build" -j "$jobs"
fi
[ $test_it = 1 ] || exit 0
echo "== running every test for $arch"
cd "$build"
ctest --output-on-failure -j "$jobs"
