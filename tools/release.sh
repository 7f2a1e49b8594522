#!/usr/bin/env bash
# Makes the release tarball of one architecture: one static, stripped nvman
# that needs no library at all, laid out like an installation so that it can
# be unpacked under a prefix or run where it lies:
#
#   nvman-VERSION-linux-ARCH/bin/nvman
#   nvman-VERSION-linux-ARCH/share/nvman/nv_man.hlp
#   nvman-VERSION-linux-ARCH/share/man/man1/nvman.1
#   nvman-VERSION-linux-ARCH/share/doc/nvman/README.md   (the sysop's)
#   nvman-VERSION-linux-ARCH/share/doc/nvman/LICENSE
#
# ARCH is x86_64 (the default), aarch64, armhf or i386; the others are cross
# built with Debian's cross compilers (cmake/toolchain-ARCH.cmake). The
# program is a static PIE where the C library allows it, else plain static
# (armhf).
#
# Then it tries it (as root) in a root that holds nothing but the program,
# its data and a few device nodes, no C or C++ runtime (and, for a foreign
# architecture, the static qemu-user that runs it): it starts, draws its
# first screen and saves, on a tmux terminal; --print writes what the native
# build's does; and, beside the native dynamic nvman, it sends the same
# bytes as that under the same locale.
#
# The program is the build folder's objects (NVMAN_BUILD_DIR, default build,
# or build-ARCH for another architecture) linked static, so that after
# tools/test.sh it is only a link; the native build the try compares with is
# build/ (NVMAN_NATIVE_BUILD_DIR). The tarball is left in the build folder;
# its dates are the last commit's (SOURCE_DATE_EPOCH), its owners root.
# Usage: tools/release.sh [ARCH] [--no-try]
#        tools/release.sh windows [--no-try]   (the Windows zip: tools/release_windows.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" == windows ]; then
  shift
  exec bash "$top/tools/release_windows.sh" "$@"
fi
try=1 arch=x86_64
for arg in "$@"; do
  case "$arg" in
    --no-try) try=0 ;;
    x86_64 | aarch64 | armhf | i386) arch=$arg ;;
    *) echo "usage: tools/release.sh [x86_64|aarch64|armhf|i386] [--no-try]" >&2; exit 2 ;;
  esac
done
# The cross compiler's triplet, and the qemu-user that runs the program on
# this machine (none where the kernel runs it itself).
case "$arch" in
  x86_64) triplet=x86_64-linux-gnu qemu= ;;
  aarch64) triplet=aarch64-linux-gnu qemu=qemu-aarch64-static ;;
  armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm-static ;;
  i386) triplet=i686-linux-gnu qemu= ;;
esac
host=$(uname -m)
if [ "$host" != x86_64 ]; then
  echo "release.sh builds on x86-64 with Debian's cross compilers ($host here)" >&2
  exit 1
fi
native_build="${NVMAN_NATIVE_BUILD_DIR:-$top/build}"
cmake_options=()
if [ "$arch" = x86_64 ]; then
  build="${NVMAN_BUILD_DIR:-$top/build}"
  strip=strip
  wants=()
else
  build="${NVMAN_BUILD_DIR:-$top/build-$arch}"
  strip=$triplet-strip
  cmake_options+=(--toolchain "$top/cmake/toolchain-$arch.cmake")
  wants=(cross)
fi
jobs="${NVMAN_JOBS:-$(nproc)}"
[ $try = 1 ] && wants+=(tests release)
bash "$top/tools/deps.sh" "${wants[@]}"
# run_target PROGRAM ARGS...: runs a program built for ARCH on this machine.
run_target() {
  if [ -n "$qemu" ]; then "$qemu" "$@"; else "$@"; fi
}
if epoch=$(git -C "$top" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
  export SOURCE_DATE_EPOCH=$epoch
fi
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(date +%s)}

echo "== configuring $build"
# A build folder made here has no tests; one that exists keeps its own, and
# must be a hardened build, not the sanitizers'.
options=(-DNVMAN_WERROR=ON -DNVMAN_SANITIZE=OFF -DNVMAN_HARDENING=ON)
[ -f "$build/CMakeCache.txt" ] || options+=(-DNVMAN_TESTS=OFF)
[ -f "$build/CMakeCache.txt" ] || options+=("${cmake_options[@]}")
cmake -S "$top" -B "$build" "${options[@]}" >/dev/null
echo "== building the static nvman for $arch ($jobs jobs)"
cmake --build "$build" -j "$jobs" --target nvman nvman_static nvman_docs
kind=$(cat "$build/nvman_static.kind")
bash "$top/tools/check_hardening.sh" "$([ "$kind" = static-pie ] && echo --static || echo --static-exec)" \
  "$build/nvman_static"

version=$(run_target "$build/nvman_static" --version | sed -n 's/^nvman (Norva Manager) //p')
name="nvman-$version-linux-$arch"
work=$(mktemp -d "${TMPDIR:-/tmp}/nvman-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/$name"
install -D -m 0755 "$build/nvman_static" "$stage/bin/nvman"
"$strip" --strip-all "$stage/bin/nvman"
install -D -m 0644 "$build/generated/nv_man.hlp" "$stage/share/nvman/nv_man.hlp"
install -D -m 0644 "$build/generated/nvman.1" "$stage/share/man/man1/nvman.1"
install -D -m 0644 "$build/generated/README.md" "$stage/share/doc/nvman/README.md"
install -D -m 0644 "$top/LICENSE" "$stage/share/doc/nvman/LICENSE"
tarball="$build/$name.tar.gz"
(cd "$work" && find "$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + &&
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    --format=gnu -cf - "$name") | gzip -9 -n >"$tarball"
echo "== $tarball ($(stat -c %s "$tarball") bytes; the program $(stat -c %s "$stage/bin/nvman") bytes, $kind)"
tar -tzvf "$tarball" | sed 's/^/   /'
[ $try = 1 ] || exit 0

echo "== trying it in a root without a C or C++ runtime"
if [ "$(id -u)" != 0 ]; then
  echo "  the try needs root (chroot and device nodes): run it as root, or give --no-try" >&2
  exit 1
fi
# The native build the tarball's program is compared with.
if [ "$native_build" != "$build" ]; then
  [ -f "$native_build/CMakeCache.txt" ] ||
    cmake -S "$top" -B "$native_build" -DNVMAN_WERROR=ON -DNVMAN_TESTS=OFF >/dev/null
  cmake --build "$native_build" -j "$jobs" --target nvman >/dev/null
fi
root="$work/root"
mkdir -p "$root/bin" "$root/dev" "$root/tmp" "$root/data"
chmod 1777 "$root/tmp"
tar -xzf "$tarball" -C "$work" --to-stdout "$name/bin/nvman" >"$root/bin/nvman"
chmod 0755 "$root/bin/nvman"
# in_root: the command that starts a program in the root, through the static
# qemu-user copied in for a foreign architecture.
in_root=(chroot "$root")
if [ -n "$qemu" ]; then
  cp "$(command -v "$qemu")" "$root/bin/$qemu"
  in_root+=("/bin/$qemu")
fi
cp "$build/nvman" "$root/bin/nvman-dynamic"
for node in null:1:3 zero:1:5 tty:5:0 urandom:1:9; do
  IFS=: read -r dev major minor <<<"$node"
  mknod -m 0666 "$root/dev/$dev" c "$major" "$minor"
done
cp "$top/examples/QUICKCFG.DAT" "$top/examples/NVM.CFG" "$top/examples/norva.ctl" "$root/data/"

# shellcheck source=tools/check_lines.sh
source "$top/tools/check_lines.sh"
check "the root holds no shared library" "$(find "$root" -name '*.so*' | wc -l)" "0"
check "the dynamic nvman cannot start there" \
  "$("${in_root[@]}" /bin/nvman-dynamic --version >/dev/null 2>&1 && echo starts || echo "does not start")" "does not start"
rm "$root/bin/nvman-dynamic"
check "--version" "$("${in_root[@]}" /bin/nvman --version)" "nvman (Norva Manager) $version"
check "--print writes what Save would" \
  "$("${in_root[@]}" /bin/nvman --print --dir /data >"$work/expected.ctl" 2>/dev/null && [ -s "$work/expected.ctl" ] &&
     echo written)" "written"
for listing in --print "--list --json"; do
  # shellcheck disable=SC2086
  check "$listing: what the native build writes" \
    "$(cmp <("${in_root[@]}" /bin/nvman $listing --dir /data 2>/dev/null) \
         <("$native_build/nvman" $listing --dir "$top/examples" 2>/dev/null) && echo same)" "same"
done

sock="$work/tmux.sock"
tm() { tmux -S "$sock" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
tm new-session -d -s try -x 80 -y 25 \
  "${in_root[*]} /bin/nvman --dir /data; echo \$? >'$work/status'; sleep 60"
# wait_for TEXT [SESSION]: until the screen shows TEXT, at most 10 s.
wait_for() {
  for _ in $(seq 100); do
    tm capture-pane -p -t "${2:-try}" | grep -qF "$1" && return 0
    sleep 0.1
  done
  return 1
}
check "it draws the first screen" "$(wait_for 'Norva Manager 3.00' && echo drawn)" "drawn"
tm send-keys -t try E
check "E opens Save/Quit" "$(wait_for 'Quit' && echo open)" "open"
tm send-keys -t try Enter
for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
check "Save ends it with status 0" "$(cat "$work/status" 2>/dev/null)" "0"
check "the control file saved is what --print showed" \
  "$(cmp "$root/data/norva.ctl" "$work/expected.ctl" && echo same)" "same"
check "the old one is kept as norva.ctl.bak" \
  "$(cmp "$root/data/norva.ctl.bak" "$top/examples/norva.ctl" && echo same)" "same"
[ $failed = 0 ] || { tm capture-pane -p -t try | sed 's/^/          /'; exit 1; }

# A static C library reads the locale's files itself, as the shared one does:
# under the same locale both programs must send the same bytes. The locales:
# one the system has, one made here (LOCPATH), one it has not, and the C one.
echo "== the static nvman for $arch and the native dynamic one under the same locale"
mkdir -p "$work/data" "$work/locales"
cp "$top/examples/QUICKCFG.DAT" "$top/examples/NVM.CFG" "$top/examples/norva.ctl" "$work/data/"
locales=(C.UTF-8 POSIX en_US.UTF-8)
if localedef -i de_DE -f ISO-8859-1 "$work/locales/de_DE.ISO-8859-1" >/dev/null 2>&1; then
  locales+=(de_DE.ISO-8859-1)
else
  echo "  FAIL  localedef cannot make de_DE.ISO-8859-1 (tools/deps.sh release installs locales)"
  failed=1
fi
# first_screen BINARY LANG OUT [EMULATOR]: the bytes the program sends from
# its start until Ctrl-C ends it, once its first screen is drawn.
first_screen() {
  tm new-session -d -s shot -x 80 -y 25 \
    "sleep 0.3; exec env -i TERM=xterm-256color LOCPATH='$work/locales' LANG=$2 ${4:-} '$1' --dir '$work/data'"
  tm pipe-pane -o -t shot "cat >'$3'"
  wait_for 'Norva Manager 3.00' shot || return 1
  tm send-keys -t shot C-c
  for _ in $(seq 100); do tm has-session -t shot 2>/dev/null || return 0; sleep 0.05; done
  return 1
}
for locale in "${locales[@]}"; do
  if first_screen "$native_build/nvman" "$locale" "$work/dynamic.out" &&
    first_screen "$stage/bin/nvman" "$locale" "$work/static.out" "$([ -z "$qemu" ] || command -v "$qemu")" &&
    [ -s "$work/dynamic.out" ] && cmp -s "$work/dynamic.out" "$work/static.out"; then
    check "LANG=$locale: the same bytes" same same
  else
    check "LANG=$locale: the same bytes" differ same
  fi
done
[ $failed = 0 ] || exit 1
echo "== the static nvman works without a runtime: $tarball"
