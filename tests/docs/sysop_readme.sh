#!/usr/bin/env bash
# The sysop's README: the filter that leaves out the developers' parts, on a
# table of small inputs, then the README the build wrote from README.md.
# Usage: tests/docs/sysop_readme.sh FILTER SYSOP_README
set -uo pipefail
filter=$1 sysop=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nvman-readme.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "  FAIL  $1"; failed=1; }

open='<!-- developers -->' close='<!-- /developers -->'
nl=$'\n'
# name | input | what the sysop's copy must be
cases=(
  "a block between paragraphs leaves one blank line"
  "one${nl}${nl}${open}${nl}## Build${nl}make${nl}${close}${nl}${nl}two${nl}"
  "one${nl}${nl}two${nl}"

  "a block at the end leaves no blank line behind"
  "text${nl}${nl}${open}${nl}## For developers${nl}${close}${nl}"
  "text${nl}"

  "a block at the start"
  "${open}${nl}hidden${nl}${close}${nl}# Title${nl}"
  "# Title${nl}"

  "marks within a line take only what lies between them"
  "the help pages${open} (built by tools/mkhelp)${close}; when${nl}"
  "the help pages; when${nl}"

  "two blocks, and the text between them kept"
  "a${nl}${open}${nl}b${nl}${close}${nl}c${nl}${open}${nl}d${nl}${close}${nl}e${nl}"
  "a${nl}c${nl}e${nl}"

  "text without marks is kept byte for byte; semicolons and brackets too"
  "x; y [z] \\n \${v}${nl}${nl}${nl}w${nl}"
  "x; y [z] \\n \${v}${nl}${nl}${nl}w${nl}"
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  printf '%s' "${cases[i+1]}" >"$scratch/in.md"
  if ! cmake -DINPUT="$scratch/in.md" -DOUTPUT="$scratch/out.md" -P "$filter" >"$scratch/log" 2>&1; then
    fail "${cases[i]}: the filter failed"; cat "$scratch/log"; continue
  fi
  if [ "$(cat "$scratch/out.md"; echo .)" == "${cases[i+2]}." ]; then
    echo "  ok    ${cases[i]}"
  else
    fail "${cases[i]}"; diff <(printf '%s' "${cases[i+2]}") "$scratch/out.md" | sed 's/^/          /'
  fi
done

# Marks that do not pair up stop the build rather than leak a part.
refused=(
  "an open mark without its end"     "a${nl}${open}${nl}b${nl}"
  "an end mark without its open mark" "a${nl}${close}${nl}b${nl}"
  "the end before the open mark"      "${close}${nl}a${nl}${open}${nl}"
  "one block inside another"          "${open}${nl}${open}${nl}a${nl}${close}${nl}${close}${nl}"
)
for ((i = 0; i < ${#refused[@]}; i += 2)); do
  printf '%s' "${refused[i+1]}" >"$scratch/in.md"
  rm -f "$scratch/out.md"
  if cmake -DINPUT="$scratch/in.md" -DOUTPUT="$scratch/out.md" -P "$filter" >"$scratch/log" 2>&1; then
    fail "${refused[i]} is refused"
  elif [ -e "$scratch/out.md" ]; then
    fail "${refused[i]}: refused, but a file was written"
  else
    echo "  ok    ${refused[i]} is refused"
  fi
done

# The README the build wrote: the sysop's sections, and nothing of the build.
for heading in "## Install" "### From the Debian package" "### From the release tarball" \
               "## Running it on your own data" "### Options" "### Exit status" "## Files" \
               "## Keys" "## The terminal" "## Licence"; do
  grep -q "^$heading" "$sysop" || fail "the sysop's README keeps \"$heading\""
done
for word in "tools/" "build/" "cmake" "dpkg-buildpackage" "## For developers" "## Two commands" "<!--"; do
  if grep -qF -- "$word" "$sysop"; then
    fail "the sysop's README says nothing of \"$word\":"
    grep -nF -- "$word" "$sysop" | head -3 | sed 's/^/          /'
  fi
done
[ $failed -eq 0 ] && echo "$sysop: the sysop's README, without the developers' parts"
exit $failed
