#!/usr/bin/env bash
# Makes the Windows release (tools/release.sh windows): a zip of
#
#   nvman-VERSION-windows-x86_64/nvman.exe      one static, stripped program
#   nvman-VERSION-windows-x86_64/nv_man.hlp     the help pages, found beside it
#   nvman-VERSION-windows-x86_64/README.md      the sysop's
#   nvman-VERSION-windows-x86_64/LICENSE
#
# cross-built with MinGW-w64 (cmake/mingw-w64-x86_64.cmake), the help file
# from the native build's mkhelp; then tries it under wine: the program needs
# no DLL but the system's, and on the example data it lists, sets and prints
# exactly as the native nvman does. The zip is left in the Windows build
# folder (NVMAN_WINDOWS_BUILD_DIR, default build-windows); its dates are the
# last commit's (SOURCE_DATE_EPOCH). NVMAN_BUILD_DIR is the native build
# (default build); NVMAN_WINEPREFIX a wine prefix to use (by default one of
# its own). Usage: tools/release.sh windows [--no-try]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
try=1
[ "${1:-}" == "--no-try" ] && try=0
build="${NVMAN_BUILD_DIR:-$top/build}"
wbuild="${NVMAN_WINDOWS_BUILD_DIR:-$top/build-windows}"
jobs="${NVMAN_JOBS:-$(nproc)}"
bash "$top/tools/deps.sh" windows
if epoch=$(git -C "$top" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
  export SOURCE_DATE_EPOCH=$epoch
fi
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(date +%s)}

echo "== the native nvman and help file ($build)"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" -DNVMAN_WERROR=ON -DNVMAN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target nvman nvman_builtin_help >/dev/null
echo "== cross-building nvman.exe ($wbuild)"
options=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DNVMAN_WERROR=ON
         -DNVMAN_HELP_FILE_FROM="$build/generated/nv_man.hlp")
[ -f "$wbuild/CMakeCache.txt" ] || options+=(-DNVMAN_TESTS=OFF)
cmake -S "$top" -B "$wbuild" "${options[@]}" >/dev/null
cmake --build "$wbuild" -j "$jobs" --target nvman nvman_docs

version=$("$build/nvman" --version | sed -n 's/^nvman (Norva Manager) //p')
name="nvman-$version-windows-x86_64"
work=$(mktemp -d "${TMPDIR:-/tmp}/nvman-release-windows.XXXXXX")
export WINEPREFIX="${NVMAN_WINEPREFIX:-$work/wine}"
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
stage="$work/$name"
mkdir -p "$stage"
x86_64-w64-mingw32-strip --strip-all -o "$stage/nvman.exe" "$wbuild/nvman.exe"
install -m 0644 "$wbuild/generated/nv_man.hlp" "$stage/nv_man.hlp"
install -m 0644 "$wbuild/generated/README.md" "$stage/README.md"
install -m 0644 "$top/LICENSE" "$stage/LICENSE"
zipfile="$wbuild/$name.zip"
rm -f "$zipfile"
(cd "$work" && find "$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + &&
  find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -D "$zipfile" -@)
echo "== $zipfile ($(stat -c %s "$zipfile") bytes; the program $(stat -c %s "$stage/nvman.exe") bytes)"
unzip -l "$zipfile" | sed 's/^/   /'
[ $try = 1 ] || exit 0

echo "== trying it under wine"
# shellcheck source=tools/check_lines.sh
source "$top/tools/check_lines.sh"
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$zipfile")
exe="$work/unpacked/$name/nvman.exe"
check "the zip holds the program, the help file, the README and LICENSE" \
  "$(cd "$work/unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" \
  "./$name/LICENSE ./$name/README.md ./$name/nv_man.hlp ./$name/nvman.exe "
# The DLLs every Windows has; no C++ runtime or thread library beside it.
check "nvman.exe needs no DLL but the system's" \
  "$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' |
     grep -vxE 'kernel32.dll|user32.dll|shell32.dll|msvcrt.dll|advapi32.dll|api-ms-win-.*' | tr '\n' ' ')" ""
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
fi
check "--version" "$(wine "$exe" --version | head -1)" "nvman (Norva Manager) $version"
for side in native windows; do
  mkdir -p "$work/$side"
  cp "$top/examples/QUICKCFG.DAT" "$top/examples/NVM.CFG" "$top/examples/norva.ctl" "$work/$side/"
done
for step in "--list" "--set LogPath=D:\\LOGS --set UseLog=No" "--list" "--print"; do
  read -r -a args <<<"$step"
  native=$(cd "$work/native" && "$build/nvman" "${args[@]}" 2>&1; echo "status $?")
  windows=$(cd "$work/windows" && wine "$exe" "${args[@]}" 2>&1; echo "status $?")
  check "nvman.exe $step: as the native nvman" "$windows" "$native"
done
check "the files as the native nvman left them" \
  "$(cd "$work/windows" && md5sum NVM.CFG QUICKCFG.DAT norva.ctl norva.ctl.bak)" \
  "$(cd "$work/native" && md5sum NVM.CFG QUICKCFG.DAT norva.ctl norva.ctl.bak)"
[ "$failed" = 0 ] || exit 1
echo "== nvman.exe works as the native nvman: $zipfile"
