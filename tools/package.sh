#!/usr/bin/env bash
# Builds the Debian package of nvman (cpack -G DEB in the build folder) and
# tries it without installing it: unpacks it into a scratch root with
# dpkg-deb -x (never into the system's own folders), checks the files it
# holds, its dependencies and its manual page, and runs the binary from there:
# --version, then the tmux journeys, whose data directories have no nv_man.hlp,
# so that the help pages shown are the package's.
# NVMAN_BUILD_DIR chooses the build folder (default build).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh" tests package
build="${NVMAN_BUILD_DIR:-$top/build}"
jobs="${NVMAN_JOBS:-$(nproc)}"

echo "== configuring $build"
cmake -S "$top" -B "$build" -DNVMAN_WERROR=ON >/dev/null
echo "== building nvman ($jobs jobs)"
cmake --build "$build" -j "$jobs" --target nvman
echo "== cpack -G DEB"
rm -f "$build"/nvman_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/nvman_*.deb)
echo "   $(basename "$deb"), $(stat -c %s "$deb") bytes"

root=$(mktemp -d "${TMPDIR:-/tmp}/nvman-package.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

failed=0
check() {
  if [ "$2" == "$3" ]; then
    echo "  ok    $1"
  else
    echo "  FAIL  $1"
    printf 'want: %s\ngot:  %s\n' "$3" "$2" | sed 's/^/          /'
    failed=1
  fi
}

echo "== the package"
dpkg-deb --field "$deb" Package Version Architecture Depends Section | sed 's/^/   /'
check "the files it installs" "$(cd "$root" && find . -type f | sort | tr '\n' ' ')" \
  "./usr/bin/nvman ./usr/share/doc/nvman/README.md ./usr/share/doc/nvman/examples/NVM.CFG \
./usr/share/doc/nvman/examples/QUICKCFG.DAT ./usr/share/doc/nvman/examples/README.md \
./usr/share/doc/nvman/examples/norva.ctl ./usr/share/man/man1/nvman.1 ./usr/share/nvman/nv_man.hlp "
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libc6 libstdc++6 libgcc-s1; do
  check "it depends on $lib" "$(grep -o "$lib" <<<"$depends" | head -1)" "$lib"
done
check "the help file is the one built" "$(cmp "$root/usr/share/nvman/nv_man.hlp" "$build/generated/nv_man.hlp" && echo same)" "same"
check "the binary is stripped" "$(readelf -S "$root/usr/bin/nvman" | grep -c '\.symtab\|\.debug_')" "0"

echo "== running it from $root"
check "--version" "$("$root/usr/bin/nvman" --version)" "nvman (Norva Manager) $(sed -n 's/^project(nvman VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")"
bash "$top/tests/man/check.sh" "$root/usr/share/man/man1/nvman.1" || failed=1
bash "$top/tests/e2e/run.sh" "$root/usr/bin/nvman" || failed=1

[ $failed -eq 0 ] && echo "== the package works"
exit $failed
