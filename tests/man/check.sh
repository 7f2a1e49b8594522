#!/usr/bin/env bash
# Formats a manual page with every groff warning on; fails on any warning or
# error, and on a line that does not fit an 80-column terminal.
# Usage: tests/man/check.sh PAGE
set -uo pipefail
page=$1
if ! command -v groff >/dev/null 2>&1; then
  echo "groff is not installed (tools/deps.sh tests installs it)" >&2
  exit 1
fi
warnings=$(groff -man -ww -z "$page" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
  echo "$page: groff -man -ww -z (status $status):"
  printf '%s\n' "$warnings"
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
