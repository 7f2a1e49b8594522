#!/usr/bin/env bash
# The screen writer's streams in terminals nobody here wrote: dump_streams
# writes the bytes of every golden picture under each profile, and the check
# named renders them: pyte (Debian's python3-pyte) against the pictures, or a
# real xterm under Xvfb with REP against the same frames without it; there
# the build's nvman also runs, asking xterm whether it repeats.
#
# Usage: tests/terminals/run.sh pyte|xterm DUMP_STREAMS
# ctest runs both on the build's dump_streams. tools/deps.sh tests installs
# what they need; a check whose program is missing fails rather than skips.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
check=${1:?pyte or xterm}
dump=${2:?the dump_streams tool}

# Debian's python3 has Debian's pyte; another python3 first on PATH may not.
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import pyte' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ "$check" = pyte ] && [ -z "$python" ]; then
  echo "no python3 with pyte: run tools/deps.sh tests (python3-pyte)" >&2
  exit 2
fi
[ -n "$python" ] || python=python3
if [ "$check" = xterm ]; then
  for program in Xvfb xterm; do
    command -v "$program" >/dev/null 2>&1 || { echo "no $program: run tools/deps.sh tests" >&2; exit 2; }
  done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/nvman-streams.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$dump" "$top/tests/shell/golden" "$work/streams"
if [ "$check" = xterm ]; then
  # nvman, beside dump_streams in the build, runs in xterm too.
  "$python" "$here/xterm_check.py" "$work/streams" "$(cd "$(dirname "$dump")" && pwd)/nvman"
else
  "$python" "$here/${check}_check.py" "$work/streams"
fi
