#!/usr/bin/env bash
# Two rules of the includes that the floors' views do not hold by
# themselves: no two files of config/ or shell/ include each other (each
# pair would hold halves of one idea), and the road of a --set or --apply
# value (the scripting files and what they include, file by file) enters no
# screen: no file of app/, screen/, fields/ or editors/.
# Usage: tests/tools/include_rules.sh SRC
set -uo pipefail
src=$1
failed=0

# The headers a file of src includes by their floor path, one a line.
includes() { sed -n 's/^[ \t]*#[ \t]*include[ \t]*"\([a-z_]*\/[a-z_0-9]*\)\.h".*/\1/p' "$src/$1".h "$src/$1".cpp 2>/dev/null | sort -u; }

for floor in config shell; do
  for file in "$src/$floor"/*.h; do
    a=${file#"$src"/}
    a=${a%.h}
    for b in $(includes "$a"); do
      [ "$b" = "$a" ] && continue
      if [[ "$b" < "$a" ]] && includes "$b" | grep -qx "$a"; then
        echo "  FAIL  $a and $b include each other"
        failed=1
      fi
    done
  done
done

# Everything the scripting files reach, following the includes.
road=(shell/script shell/script_settings shell/script_check shell/session_files shell/dry_run shell/command_line)
declare -A seen
queue=("${road[@]}")
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  [ -n "${seen[$file]:-}" ] && continue
  seen[$file]=1
  for b in $(includes "$file"); do
    case "$b" in
      app/* | screen/* | fields/* | editors/*) echo "  FAIL  $file includes $b: a screen on a value's road"; failed=1 ;;
      *) queue+=("$b") ;;
    esac
  done
done
[ $failed = 0 ] && echo "  ok    no pair includes each other; the scripting files reach ${#seen[@]} files, none of a screen"
exit $failed
