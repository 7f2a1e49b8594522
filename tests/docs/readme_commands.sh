#!/usr/bin/env bash
# Every script the README tells the reader to run (a path under tools/ or
# tests/ ending in .sh, in its text or its examples) is in the tree and may
# be run as it is written, without "bash" in front: it has its run bit and a
# "#!" line. The scripts only sourced by others (tools/check_lines.sh) say so
# in their first line and are not named as commands.
# Usage: tests/docs/readme_commands.sh TOP
set -uo pipefail
top=$1
failed=0
named=$(grep -o '\(tools\|tests\)/[A-Za-z0-9_./-]*\.sh' "$top/README.md" | sort -u)
[ -n "$named" ] || { echo "  FAIL  the README names no script: is this the README?"; exit 1; }
for script in $named; do
  path="$top/$script"
  if [ ! -f "$path" ]; then
    echo "  FAIL  $script: the README names it, but there is no such file"; failed=1
  elif [ ! -x "$path" ]; then
    echo "  FAIL  $script: no run bit (\"$script\" would give Permission denied)"; failed=1
  elif [ "$(head -c 2 "$path")" != "#!" ]; then
    echo "  FAIL  $script: no #! line"; failed=1
  else
    echo "  ok    $script"
  fi
done
# Every script of tools/ and tests/ with a #! line has its run bit, named or not.
while IFS= read -r path; do
  if [ "$(head -c 2 "$path")" = "#!" ] && [ ! -x "$path" ]; then
    echo "  FAIL  ${path#"$top"/}: a #! line but no run bit"; failed=1
  fi
done < <(find "$top/tools" "$top/tests" -name '*.sh' -type f)
exit $failed
