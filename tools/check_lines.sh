#!/usr/bin/env bash
# Sourced by the tool scripts: check DESCRIPTION GOT WANT prints "  ok    " or
# "  FAIL  " and the description, with what was wanted and got on a failure,
# which also sets failed=1.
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
