#!/usr/bin/env bash
# The hardening check, on small binaries built here each without one of the
# protections: it must name exactly what is missing, and pass the one that
# has them all; --static must tell a static binary from a dynamic one, and
# --static-exec take a static one that is not position independent. A C
# library without the start file of a static PIE (rcrt1.o: Debian's armhf and
# s390x) cannot build that probe, which is then left out, saying so.
# Usage: tests/tools/check_hardening.sh CHECKER CXX
set -uo pipefail
checker=$1 cxx=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nvman-hardening.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/probe.cpp" <<'CPP'
#include <cstdio>
int main(int argc, char** argv) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %d", argv[0], argc);
  std::puts(line);
  return argc;
}
CPP
hardened="-O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fPIE -pie -Wl,-z,relro -Wl,-z,now"
failed=0
# name | flags after the hardened ones | checker options | the checks that must fail
cases=(
  "every protection"         ""                        ""         ""
  "no PIE"                   "-fno-PIE -no-pie"        ""         "position-independent executable|PIE flag"
  "lazy binding"             "-Wl,-z,lazy"             ""         "bound at start (BIND_NOW)"
  "no RELRO"                 "-Wl,-z,norelro -Wl,-z,lazy" ""      "read-only relocations (GNU_RELRO)|bound at start (BIND_NOW)"
  "no stack protector"       "-fno-stack-protector"    ""         "stack protector (__stack_chk_fail)"
  "no _FORTIFY_SOURCE"       "-U_FORTIFY_SOURCE"       ""         "checked functions of _FORTIFY_SOURCE (__*_chk)"
  "static, as asked"         "-static-pie"             "--static" ""
  "dynamic where static is asked" ""                   "--static" "no program interpreter|no shared library"
  "static, not position independent" "-fno-PIE -no-pie -static" "--static-exec" ""
  "static where a static PIE is asked" "-fno-PIE -no-pie -static" "--static" "position-independent executable|PIE flag|bound at start (BIND_NOW)"
  "dynamic where static is asked, not position independent" "" "--static-exec" "no program interpreter|no shared library"
)
rcrt1=$("$cxx" -print-file-name=rcrt1.o)
for ((i = 0; i < ${#cases[@]}; i += 4)); do
  name=${cases[i]}
  if [[ ${cases[i+1]} == *-static-pie* && ! -f $rcrt1 ]]; then
    echo "  skip  $name: this C library has no rcrt1.o"
    continue
  fi
  # shellcheck disable=SC2086
  if ! "$cxx" $hardened ${cases[i+1]} -o "$scratch/probe" "$scratch/probe.cpp" 2>"$scratch/log"; then
    echo "  FAIL  $name: the probe does not build"; cat "$scratch/log"; failed=1; continue
  fi
  # shellcheck disable=SC2086
  out=$(bash "$checker" ${cases[i+2]} "$scratch/probe")
  status=$?
  got=$(sed -n 's/^  FAIL  //p' <<<"$out" | paste -sd '|')
  want=${cases[i+3]}
  want_status=$([ -n "$want" ] && echo 1 || echo 0)
  if [ "$got" == "$want" ] && [ $status == "$want_status" ]; then
    echo "  ok    $name"
  else
    echo "  FAIL  $name: want failed \"$want\" (status $want_status), got \"$got\" (status $status)"
    failed=1
  fi
done
exit $failed
