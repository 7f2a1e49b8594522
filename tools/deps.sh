#!/usr/bin/env bash
# Makes sure the build's Debian packages are there: installs the missing ones
# with apt-get when run as root, and otherwise prints the command and stops.
# Usage: tools/deps.sh [tests] [fuzz]
set -euo pipefail

want_tests=0 want_fuzz=0
for arg in "$@"; do
  case "$arg" in
    tests) want_tests=1 ;;
    fuzz) want_fuzz=1 ;;
  esac
done

missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
if [ "$want_tests" = 1 ]; then
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  command -v tmux >/dev/null 2>&1 || missing+=(tmux)
fi
if [ "$want_fuzz" = 1 ]; then
  command -v clang++ >/dev/null 2>&1 || missing+=(clang)
  compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || missing+=(libclang-rt-dev)
fi

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then
  echo "Installing ${missing[*]} ..." >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "The build needs these packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
