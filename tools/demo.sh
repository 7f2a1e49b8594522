#!/usr/bin/env bash
# Builds nvman and starts it on a scratch copy of the demo data in examples/,
# so that the files in the clone never change. Arguments go to nvman (M or -m
# for monochrome). The build is the one tools/test.sh uses, so that either
# reuses what the other has built.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh"
build="$top/build"
jobs="${NVMAN_JOBS:-$(nproc)}"
echo "== configuring $build"
if [ -f "$build/CMakeCache.txt" ]; then
  # Whatever the folder was configured with stays, the tests included.
  cmake -S "$top" -B "$build" -DNVMAN_WERROR=ON >/dev/null
else
  cmake -S "$top" -B "$build" -DNVMAN_WERROR=ON -DNVMAN_TESTS=OFF >/dev/null
fi
echo "== building nvman ($jobs jobs)"
cmake --build "$build" -j "$jobs" --target nvman

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nvman-demo.XXXXXX")
cp -p "$top"/examples/* "$scratch"/
cd "$scratch"
status=0
"$build/nvman" "$@" || status=$?
cat <<END
The demo ran in $scratch; its norva.ctl is there.
nvman is at $build/nvman. To run it on your own files:
  cd /path/to/your/files && $build/nvman
  $build/nvman --dir /path/to/your/files
$build/nvman --help lists the options; the README's Install section installs it.
END
exit $status
