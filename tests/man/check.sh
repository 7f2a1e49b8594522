#!/usr/bin/env bash
# Formats a manual page with every groff warning on and checks it with
# mandoc's linter; fails on any warning, error or style message of either, and
# on a line that does not fit an 80-column terminal. With VERSION, the title
# line must also carry that version and a date (YYYY-MM-DD), as the build
# writes them.
# Usage: tests/man/check.sh PAGE [VERSION]
set -uo pipefail
page=$1
version=${2:-}
for tool in groff mandoc; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "$tool is not installed (tools/deps.sh tests installs it)" >&2
    exit 1
  fi
done
warnings=$(groff -man -ww -z "$page" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
  echo "$page: groff -man -ww -z (status $status):"
  printf '%s\n' "$warnings"
  exit 1
fi
if [ -n "$version" ]; then
  title=$(grep -m1 '^\.TH ' "$page")
  if ! grep -Eq '^\.TH NVMAN 1 [0-9]{4}-[0-9]{2}-[0-9]{2} "nvman '"${version//./\\.}"'" ' <<<"$title"; then
    echo "$page: the title line does not carry a date and version $version:"
    printf '%s\n' "$title"
    exit 1
  fi
fi
lint=$(mandoc -Tlint "$page" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$lint" ]; then
  echo "$page: mandoc -Tlint (status $status):"
  printf '%s\n' "$lint"
  exit 1
fi
# As man shows it on an 80-column terminal: plain text, no overstriking.
wide=$(groff -man -Tascii -P-cbou -rLL=78n "$page" 2>/dev/null | awk 'length($0) > 80 { print NR ": " $0 }')
if [ -n "$wide" ]; then
  echo "$page: lines wider than 80 columns:"
  printf '%s\n' "$wide"
  exit 1
fi
echo "$page: formats without warnings"
