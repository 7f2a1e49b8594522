#!/usr/bin/env bash
# Start-up time, peak memory and system calls of nvman, dynamic and static,
# beside the ncurses reference program; then the CPU of a flood of 100,000
# keys and the time of a Save, beside a baseline nvman where one is given (an
# earlier build, to set the figures beside). Builds nvman and the release
# tarball's static binary (tools/release.sh --no-try), compiles the reference
# from its C source with the build line in its header, and runs
# build/bench_startup on them. Both nvman binaries are measured stripped, as
# they are installed.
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
cmake --build "$build" -j "${NVMAN_JOBS:-$(nproc)}" --target bench_startup >/dev/null
bench="$build/bench-startup"
mkdir -p "$bench"
cc -O2 -o "$bench/ncurses_reference" "$source" -lncursesw
strip -o "$bench/nvman-dynamic" "$build/nvman"
version=$("$build/nvman" --version | sed -n 's/^nvman (Norva Manager) //p')
tar -xzf "$build/nvman-$version-linux-x86_64.tar.gz" --to-stdout "nvman-$version-linux-x86_64/bin/nvman" \
  >"$bench/nvman-static"
chmod 0755 "$bench/nvman-static"
ls -l "$bench/nvman-dynamic" "$bench/nvman-static" "$bench/ncurses_reference" | awk '{ print "   " $5 " bytes  " $NF }'
cd "$bench"
"$build/bench_startup" -n "$runs" --reference ./ncurses_reference "${baseline[@]}" ./nvman-dynamic ./nvman-static
