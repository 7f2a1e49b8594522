#!/usr/bin/env bash
# Builds nvman and starts it on a scratch copy of the demo data in examples/,
# so that the files in the clone never change. Arguments go to nvman (M for
# monochrome).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh"
cmake -S "$top" -B "$top/build" -DNVMAN_TESTS=OFF >/dev/null
cmake --build "$top/build" -j "$(nproc)" >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nvman-demo.XXXXXX")
cp -p "$top"/examples/* "$scratch"/
[ -f "$top/build/nv_man.hlp" ] && cp "$top/build/nv_man.hlp" "$scratch"/
cd "$scratch"
status=0
"$top/build/nvman" "$@" || status=$?
echo "The demo ran in $scratch; its norva.ctl is there."
exit $status
