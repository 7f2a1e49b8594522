#!/usr/bin/env bash
# The floors' include check (cmake/check_floor.cmake) on small files written
# here, each holding one thing a floor may not: it must refuse each, naming
# the file and line, in a pure floor and (for "../") in any folder, and pass
# what a floor may hold.
# Usage: tests/tools/check_floor.sh CHECK.cmake CMAKE
set -uo pipefail
check=$1 cmake=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nvman-floor.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
: >"$scratch/clean.h"
failed=0
# name | the line | pure | the refusal's words (empty: passes)
cases=(
  "a climbing quoted include"   '#include "../app/transfer.h"'       OFF "climbs out of its folder"
  "a climbing angled include"   '#include <../posix/terminal.h>'     ON  "climbs out of its folder"
  "unistd.h"                    '#include <unistd.h>'                ON  "header of the system"
  "a sys/ header"               '#  include <sys/stat.h>'            ON  "header of the system"
  "termios.h"                   '#include <termios.h>'               ON  "header of the system"
  "csignal"                     '#include <csignal>'                 ON  "header of the system"
  "windows.h"                   '#include <windows.h>'               ON  "header of the system"
  "io.h"                        '#include <io.h>'                    ON  "header of the system"
  "windows.h in windows/"       '#include <windows.h>'               OFF ""
  "getopt.h"                    '#include <getopt.h>'                ON  "header of the system"
  "fstream"                     '#include <fstream>'                 ON  "header of the system"
  "thread"                      '#include <thread>'                  ON  "header of the system"
  "a standard header"           '#include <vector>'                  ON  ""
  "a path"                      'std::filesystem::path p = "a";'     ON  ""
  "filesystem::canonical"       'auto p = std::filesystem::canonical(dir);' ON "a call on the file system"
  "filesystem::exists"          'if (std::filesystem::exists(p)) {}' ON  "a call on the file system"
  "a directory_iterator"        'for (auto& e : std::filesystem::directory_iterator(d)) {}' ON "a call on the file system"
  "getenv"                      'const char* t = std::getenv("TERM");' ON "the environment (getenv)"
  "a steady clock"              'auto t = std::chrono::steady_clock::now();' ON "a clock"
  "clock_gettime"               'clock_gettime(CLOCK_MONOTONIC, &now);' ON "a clock"
  "time()"                      'const auto now = time(nullptr);'    ON  "a clock"
  "unistd.h in posix/"          '#include <unistd.h>'                OFF ""
  "a floor's own header"        '#include "platform/keys.h"'         ON  ""
  "a comment that names them"   '// no getenv(), no <unistd.h>, no ../ here' ON ""
  "a word that ends in time"    'int Runtime(int t) { return t; }'    ON  ""
)
for ((i = 0; i < ${#cases[@]}; i += 4)); do
  name=${cases[i]} line=${cases[i + 1]} pure=${cases[i + 2]} want=${cases[i + 3]}
  file="$scratch/case$i.cpp"
  printf '#include <string>\n%s\n' "$line" >"$file"
  out=$("$cmake" -DFILES="$file|$scratch/clean.h" -DPURE="$pure" -P "$check" 2>&1)
  status=$?
  if [ -z "$want" ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL  $name: refused ($out)"
      failed=1
    else
      echo "ok    $name: passes"
    fi
  elif [ $status -eq 0 ] || [[ "$out" != *"$file:2: "* ]] || [[ "$(tr -s ' \n' '  ' <<<"$out")" != *"$want"* ]]; then
    echo "FAIL  $name: not refused as \"$want\" at line 2 ($out)"
    failed=1
  else
    echo "ok    $name: refused"
  fi
done
exit $failed
