#!/usr/bin/env bash
# Start-up time, peak memory and system calls of nvman, dynamic, static and as
# the Debian package builds it, beside the ncurses reference program and
# two bare programs (tools/bench_bare.c: one frame and nothing else, on the C library
# alone and on the shared C++ runtime); then the CPU of a flood of 100,000
# keys and the time of a Save, beside a baseline nvman where one is given (an
# earlier build, to set the figures beside). Builds nvman and the release
# tarball's static binary (tools/release.sh --no-try), compiles the reference
# from its C source with the build line in its header, and runs
# build/bench_startup on them. The packaged one is built as debian/rules
# builds it, in build-packaged/ (NVMAN_PACKAGED_BUILD_DIR): the shared C++
# runtime, Debian's flags from dpkg-buildflags (every hardening feature, so
# BIND_NOW, and link-time optimisation) and no build type of CMake's own. Every nvman binary is measured
# stripped, as it is installed.
# Usage: tools/bench_startup.sh [-n RUNS] [--baseline NVMAN] [REFERENCE.c]
# (or the source's path in NVMAN_NCURSES_REFERENCE; it is not part of this
# repository). Prints figures only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=21
baseline=()
while [ $# -gt 1 ]; do
  case "$1" in
    -n) runs=$2; shift 2 ;;
    --baseline) baseline=(--baseline "$(realpath "$2")"); shift 2 ;;
    *) break ;;
  esac
done
source=${1:-${NVMAN_NCURSES_REFERENCE:-}}
if [ -z "$source" ] || [ ! -f "$source" ]; then
  echo "usage: tools/bench_startup.sh [-n RUNS] [--baseline NVMAN] REFERENCE.c" \
    "(or NVMAN_NCURSES_REFERENCE=REFERENCE.c)" >&2
  exit 2
fi
build="${NVMAN_BUILD_DIR:-$top/build}"
[ -f /usr/include/ncursesw/curses.h ] || {
  echo "the reference needs libncurses-dev: sudo apt-get install libncurses-dev" >&2
  exit 1
}
bash "$top/tools/release.sh" --no-try >/dev/null
packaged="${NVMAN_PACKAGED_BUILD_DIR:-$top/build-packaged}"
command -v dpkg-buildflags >/dev/null 2>&1 || bash "$top/tools/deps.sh" package
(
  # What dh_auto_configure gives CMake: the C preprocessor's flags go with the compiler's.
  export DEB_BUILD_MAINT_OPTIONS="hardening=+all optimize=+lto"
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
  export CXXFLAGS LDFLAGS
  # Given on the command line too: the environment's flags reach only a new
  # build folder, and one configured before keeps its cached flags.
  cmake -S "$top" -B "$packaged" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
    -DNVMAN_TESTS=OFF -DNVMAN_STATIC_CXX_RUNTIME=OFF >/dev/null
  cmake --build "$packaged" -j "${NVMAN_JOBS:-$(nproc)}" --target nvman >/dev/null
)
cmake --build "$build" -j "${NVMAN_JOBS:-$(nproc)}" --target bench_startup >/dev/null
bench="$build/bench-startup"
mkdir -p "$bench"
cc -O2 -o "$bench/ncurses_reference" "$source" -lncursesw
# The bare programs, built with the package's flags: on the C library alone, and on
# the shared C++ runtime.
bare_flags=$(DEB_BUILD_MAINT_OPTIONS="hardening=+all" dpkg-buildflags --get CPPFLAGS)
bare_ldflags=$(DEB_BUILD_MAINT_OPTIONS="hardening=+all" dpkg-buildflags --get LDFLAGS)
# shellcheck disable=SC2086 # the flags are words
cc $(DEB_BUILD_MAINT_OPTIONS="hardening=+all" dpkg-buildflags --get CFLAGS) $bare_flags \
  -o "$bench/bare-c" "$top/tools/bench_bare.c" $bare_ldflags
# shellcheck disable=SC2086
c++ $(DEB_BUILD_MAINT_OPTIONS="hardening=+all" dpkg-buildflags --get CXXFLAGS) $bare_flags \
  -x c++ -o "$bench/bare-c++" "$top/tools/bench_bare.c" $bare_ldflags
strip "$bench/bare-c" "$bench/bare-c++"
strip -o "$bench/nvman-dynamic" "$build/nvman"
strip -o "$bench/nvman-packaged" "$packaged/nvman"
version=$("$build/nvman" --version | sed -n 's/^nvman (Norva Manager) //p')
tar -xzf "$build/nvman-$version-linux-x86_64.tar.gz" --to-stdout "nvman-$version-linux-x86_64/bin/nvman" \
  >"$bench/nvman-static"
chmod 0755 "$bench/nvman-static"
ls -l "$bench/nvman-dynamic" "$bench/nvman-static" "$bench/nvman-packaged" "$bench/ncurses_reference" | awk '{ print "   " $5 " bytes  " $NF }'
cd "$bench"
"$build/bench_startup" -n "$runs" --reference ./ncurses_reference "${baseline[@]}" --bare ./bare-c --bare ./bare-c++ \
  ./nvman-dynamic ./nvman-static ./nvman-packaged
