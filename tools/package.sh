#!/usr/bin/env bash
# Builds the Debian package from debian/ with dpkg-buildpackage and checks it:
#
# - twice, at once, in two scratch copies of the tree: the first with the
#   source package and the tests, the second without its tests (nocheck), at
#   another path, in another time zone, locale and umask; the two must give
#   byte-identical .deb files (SOURCE_DATE_EPOCH is the last commit's time);
# - lintian, pedantic and with the infos and overrides shown: no error and no
#   warning;
# - the packaged binary hardened (tools/check_hardening.sh), stripped, and its
#   files, dependencies, manual page and sysop's README as they should be;
# - run from a scratch root (dpkg-deb -x, never into the system's folders):
#   --version, then the tmux journeys, whose data directories have no
#   nv_man.hlp, so that the help pages shown are the package's.
#
# Nothing is written beside the clone: the packages, the source package and
# the build logs are left in the build folder's package/ (NVMAN_BUILD_DIR,
# default build). NVMAN_JOBS sets each build's parallel jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh" tests package
build="${NVMAN_BUILD_DIR:-$top/build}"
jobs="${NVMAN_JOBS:-$(nproc)}"
out="$build/package"
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)

work=$(mktemp -d "${TMPDIR:-/tmp}/nvman-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The tree as the clone has it: tracked files and new ones, not the ignored.
copy_tree() {
  mkdir -p "$1"
  if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$top" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf -) | tar -C "$1" -xf -
  else
    (cd "$top" && tar --exclude='./build*' --exclude='./obj-*' -cf - .) | tar -C "$1" -xf -
  fi
}
if epoch=$(git -C "$top" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
  export SOURCE_DATE_EPOCH=$epoch
fi

echo "== dpkg-buildpackage, twice at once ($jobs jobs each): with the tests, and without them elsewhere"
rm -rf "$out"
mkdir -p "$out"
first="$work/first/nvman-$version" second="$work/the-second-build/nvman-$version"
copy_tree "$first"
copy_tree "$second"
(cd "$first" && umask 022 &&
  TZ=UTC LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 &
first_pid=$!
(cd "$second" && umask 002 &&
  TZ=XYZ-13 LC_ALL=C DEB_BUILD_OPTIONS="nocheck parallel=$jobs" DEB_BUILD_PROFILES=nocheck \
    dpkg-buildpackage -us -uc -b) >"$out/build-nocheck.log" 2>&1 &
second_pid=$!
built=1
for job in "$first_pid build.log" "$second_pid build-nocheck.log"; do
  read -r pid log <<<"$job"
  if ! wait "$pid"; then
    echo "dpkg-buildpackage failed; the end of $out/$log:"
    tail -40 "$out/$log"
    built=0
  fi
done
[ $built = 1 ] || exit 1
grep -E '^[0-9]+% tests passed|tests failed out of' "$out/build.log" | sed 's/^/   /' || true
find "$work/first" -maxdepth 1 -type f -exec cp {} "$out/" \;

# shellcheck source=tools/check_lines.sh
source "$top/tools/check_lines.sh"

echo "== the two builds"
for deb in "$work"/first/*.deb; do
  name=$(basename "$deb")
  if cmp -s "$deb" "$(dirname "$second")/$name"; then
    echo "  ok    $name: the same bytes ($(stat -c %s "$deb") bytes)"
  else
    echo "  FAIL  $name: the two builds differ"
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$(dirname "$second")/$name" 2>&1) | head -10 | sed 's/^/          /'
    failed=1
  fi
done

echo "== lintian --pedantic -I (no error, no warning; the overridden shown as O:)"
if lintian --pedantic -I --show-overrides --fail-on error,warning "$work"/first/nvman_*.changes >"$work/lintian.txt" 2>&1; then
  echo "  ok    no error, no warning"
else
  echo "  FAIL  lintian"
  failed=1
fi
grep -v '^N: \|running with root privileges' "$work/lintian.txt" | sed 's/^/   /' || true

deb="$work/first/nvman_${version}_$(dpkg --print-architecture).deb"
root="$work/root"
dpkg-deb -x "$deb" "$root"

echo "== the package"
dpkg-deb --field "$deb" Package Version Architecture Depends Section Priority | sed 's/^/   /'
check "the files it installs" "$(cd "$root" && find . -type f | sort | tr '\n' ' ')" \
  "./usr/bin/nvman ./usr/share/doc/nvman/README.md.gz ./usr/share/doc/nvman/changelog.gz \
./usr/share/doc/nvman/copyright ./usr/share/doc/nvman/examples/NVM.CFG \
./usr/share/doc/nvman/examples/QUICKCFG.DAT ./usr/share/doc/nvman/examples/README.md \
./usr/share/doc/nvman/examples/norva.ctl ./usr/share/lintian/overrides/nvman ./usr/share/man/man1/nvman.1.gz \
./usr/share/nvman/nv_man.hlp "
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libc6 libstdc++6 libgcc-s1; do
  check "it depends on $lib" "$(grep -o "$lib" <<<"$depends" | head -1)" "$lib"
done
check "the help file is the one built" \
  "$(cmp "$root/usr/share/nvman/nv_man.hlp" "$first"/obj-*/generated/nv_man.hlp && echo same)" "same"
check "the binary is stripped" "$(readelf -S "$root/usr/bin/nvman" | grep -c '\.symtab\|\.debug_')" "0"
bash "$top/tools/check_hardening.sh" "$root/usr/bin/nvman" | sed 's/^/  /' || failed=1
gunzip -c "$root/usr/share/man/man1/nvman.1.gz" >"$work/nvman.1"
bash "$top/tests/man/check.sh" "$work/nvman.1" "$version" || failed=1
gunzip -c "$root/usr/share/doc/nvman/README.md.gz" >"$work/README.md"
bash "$top/tests/docs/sysop_readme.sh" "$top/cmake/sysop_readme.cmake" "$work/README.md" | tail -1 || failed=1

echo "== running it from a scratch root"
check "--version" "$("$root/usr/bin/nvman" --version)" "nvman (Norva Manager) $version"
bash "$top/tests/e2e/run.sh" "$root/usr/bin/nvman" || failed=1

[ $failed -eq 0 ] && echo "== the package works: $out"
exit $failed
