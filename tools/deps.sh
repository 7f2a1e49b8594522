#!/usr/bin/env bash
# Makes sure the build's Debian packages are there: installs the missing ones
# with apt-get when run as root, and otherwise prints the command and stops.
# Usage: tools/deps.sh [tests] [fuzz] [package] [release] [tidy] [cross] [windows]
set -euo pipefail

want_tests=0 want_fuzz=0 want_package=0 want_release=0 want_tidy=0 want_cross=0 want_windows=0
for arg in "$@"; do
  case "$arg" in
    tests) want_tests=1 ;;
    fuzz) want_fuzz=1 ;;
    package) want_package=1 ;;
    release) want_release=1 ;;
    tidy) want_tidy=1 ;;
    cross) want_cross=1 ;;
    windows) want_windows=1 ;;
  esac
done

missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
if [ "$want_tests" = 1 ]; then
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  command -v tmux >/dev/null 2>&1 || missing+=(tmux)
  command -v groff >/dev/null 2>&1 || missing+=(groff-base)
  command -v mandoc >/dev/null 2>&1 || missing+=(mandoc)
  command -v strace >/dev/null 2>&1 || missing+=(strace)
  # The terminals nobody here wrote: pyte in Debian's python3, xterm under Xvfb.
  { command -v /usr/bin/python3 >/dev/null 2>&1 && /usr/bin/python3 -c 'import pyte' 2>/dev/null; } ||
    missing+=(python3-pyte)
  command -v Xvfb >/dev/null 2>&1 || missing+=(xvfb)
  command -v xterm >/dev/null 2>&1 || missing+=(xterm)
  [ -d /usr/share/fonts/X11/misc ] || missing+=(xfonts-base)
fi
if [ "$want_fuzz" = 1 ]; then
  command -v clang++ >/dev/null 2>&1 || missing+=(clang)
  compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || missing+=(libclang-rt-dev)
fi
if [ "$want_package" = 1 ]; then
  # dpkg-buildpackage and debhelper build the package, lintian checks it;
  # fakeroot is what dpkg-buildpackage falls back on for the root-owned files.
  command -v dpkg-buildpackage >/dev/null 2>&1 || missing+=(dpkg-dev)
  command -v dh >/dev/null 2>&1 || missing+=(debhelper)
  command -v lintian >/dev/null 2>&1 || missing+=(lintian)
  command -v fakeroot >/dev/null 2>&1 || missing+=(fakeroot)
fi
if [ "$want_release" = 1 ]; then
  # The release check makes a locale of its own with localedef, from the
  # sources in /usr/share/i18n.
  [ -f /usr/share/i18n/locales/de_DE ] || missing+=(locales)
fi
if [ "$want_cross" = 1 ]; then
  # The cross builds (cmake/toolchain-*.cmake): Debian's cross compilers, and
  # qemu-user to run their programs, dynamic for the tests (with the target's
  # libraries from the cross compiler's root) and static for the release's try
  # in a root of its own. GoogleTest is built from its sources (googletest).
  for triplet in aarch64-linux-gnu arm-linux-gnueabihf i686-linux-gnu s390x-linux-gnu; do
    command -v "$triplet-g++" >/dev/null 2>&1 || missing+=("g++-$triplet")
  done
  command -v qemu-aarch64 >/dev/null 2>&1 || missing+=(qemu-user)
  command -v qemu-aarch64-static >/dev/null 2>&1 || missing+=(qemu-user-static)
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
fi

if [ "$want_tidy" = 1 ]; then
  { command -v clang-tidy-14 || command -v clang-tidy; } >/dev/null 2>&1 || missing+=(clang-tidy)
fi
if [ "$want_windows" = 1 ]; then
  # The Windows cross build (its posix thread model), GoogleTest's sources
  # for it, wine to run it (wineconsole on Xvfb for the console's tests, tmux
  # for the journeys) and zip for the release.
  command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing+=(g++-mingw-w64-x86-64-posix)
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
  command -v wine >/dev/null 2>&1 || missing+=(wine)
  dpkg -s wine64 >/dev/null 2>&1 || missing+=(wine64)
  command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb)
  command -v xauth >/dev/null 2>&1 || missing+=(xauth)
  command -v tmux >/dev/null 2>&1 || missing+=(tmux)
  command -v zip >/dev/null 2>&1 || missing+=(zip)
fi

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "== apt-get update (to install ${missing[*]})" >&2
  apt-get update -qq >/dev/null
  echo "== apt-get install ${missing[*]}" >&2
  # A line per package as it is set up, so that a long install is not silent.
  apt-get install -y -q "${missing[@]}" </dev/null |
    grep --line-buffered -E '^(Setting up|Need to get)' >&2 || true
  still=()
  for p in "${missing[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || still+=("$p"); done
  if [ ${#still[@]} -ne 0 ]; then
    echo "apt-get could not install ${still[*]}" >&2
    exit 1
  fi
else
  # The package lists first: on a fresh machine they are empty, and the
  # install alone would say "Unable to locate package".
  echo "The build needs these packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
