#!/usr/bin/env bash
# Checks with readelf that a binary was built hardened: a position-independent
# executable, full RELRO (a read-only relocation table, every symbol bound at
# start), the stack protector and the checked functions of _FORTIFY_SOURCE.
# --static: the binary must also be linked fully static (no interpreter, no
# shared library); its own symbol table is read then, so give it unstripped.
# There the C library's own code may bring __stack_chk_fail too: the static
# check shows the link, the dynamic one the compiler's flags.
# --static-exec: linked fully static and not position independent (where
# the C library has no start file for a static PIE): neither PIE nor a
# dynamic section to bind is asked for.
# Usage: tools/check_hardening.sh [--static | --static-exec] BINARY
set -uo pipefail
static=0 pie=1
case "${1:-}" in
  --static) static=1; shift ;;
  --static-exec) static=1 pie=0; shift ;;
esac
binary=${1:?usage: tools/check_hardening.sh [--static] BINARY}
if ! header=$(readelf -hW "$binary" 2>&1); then
  echo "$binary: not an ELF file: $header"
  exit 1
fi
dynamic=$(readelf -dW "$binary")
segments=$(readelf -lW "$binary")
if [ $static = 1 ]; then
  symbols=$(readelf -sW "$binary")
else
  symbols=$(readelf --dyn-syms -W "$binary")
fi

failed=0
check() {
  if [ "$2" == 0 ]; then
    echo "  ok    $1"
  else
    echo "  FAIL  $1"
    failed=1
  fi
}
has() { grep -Eq "$1" <<<"$2"; echo $?; }

if [ $pie = 1 ]; then
  check "position-independent executable" "$(has 'Type:[[:space:]]+DYN' "$header")"
  check "PIE flag" "$(has 'FLAGS_1.*PIE' "$dynamic")"
fi
check "read-only relocations (GNU_RELRO)" "$(has 'GNU_RELRO' "$segments")"
[ $pie = 1 ] && check "bound at start (BIND_NOW)" "$(has '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW' "$dynamic")"
check "stack protector (__stack_chk_fail)" "$(has '__stack_chk_fail' "$symbols")"
check "checked functions of _FORTIFY_SOURCE (__*_chk)" "$(has ' __[a-z_]+_chk(@|$)' "$symbols")"
if [ $static = 1 ]; then
  check "no program interpreter" "$(has 'INTERP' "$segments" | tr 01 10)"
  check "no shared library" "$(has '\(NEEDED\)' "$dynamic" | tr 01 10)"
fi
[ $failed = 0 ] && echo "$binary: hardened"
exit $failed
