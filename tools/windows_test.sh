#!/usr/bin/env bash
# The Windows build, tried under wine: cross-builds nvman.exe and the tests
# that run on Windows (cmake/mingw-w64-x86_64.cmake) and runs
#   - the tests under wine, those of the console in a console window of
#     wineconsole on Xvfb (wine's console on a terminal is not enough for them);
#   - the scripting options of nvman.exe beside the native nvman's on copies
#     of the same data: standard output, standard error, exit status and the
#     files left must be the same bytes;
#   - journeys of nvman.exe in tmux (wine's console drawn on a terminal):
#     LogPath edited and saved, and Ctrl-C ending a session with nothing written.
# NVMAN_BUILD_DIR is the native build (default build), whose nvman and help
# file are used; NVMAN_WINDOWS_BUILD_DIR the Windows one (default
# build-windows); NVMAN_JOBS the parallel jobs; NVMAN_WINEPREFIX a wine
# prefix to use (made when missing; by default one of its own).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh" windows
build="${NVMAN_BUILD_DIR:-$top/build}"
wbuild="${NVMAN_WINDOWS_BUILD_DIR:-$top/build-windows}"
jobs="${NVMAN_JOBS:-$(nproc)}"

echo "== the native nvman and help file ($build)"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" -DNVMAN_WERROR=ON -DNVMAN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target nvman nvman_builtin_help >/dev/null
echo "== cross-building for Windows ($wbuild, $jobs jobs)"
cmake -S "$top" -B "$wbuild" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DNVMAN_WERROR=ON \
  -DNVMAN_TESTS=ON -DNVMAN_HELP_FILE_FROM="$build/generated/nv_man.hlp" >/dev/null
cmake --build "$wbuild" -j "$jobs"

work=$(mktemp -d "${TMPDIR:-/tmp}/nvman-windows.XXXXXX")
sock="$work/tmux.sock"
tm() { tmux -S "$sock" -f /dev/null "$@"; }
# The wine prefix: NVMAN_WINEPREFIX where given (CI boots one for all its
# steps), else one of this run's own.
export WINEPREFIX="${NVMAN_WINEPREFIX:-$work/wine}"
trap 'tm kill-server >/dev/null 2>&1; wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
# No prompts for the .NET and HTML engines nobody here needs.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== a wine prefix ($WINEPREFIX)"
  wineboot -i >/dev/null 2>&1
  # A program that crashes ends with its report on standard error, not with
  # a dialog that waits for a click nobody gives.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
fi

passed=0 failed=0
pass() { passed=$((passed + 1)); echo "  ok    $1"; }
fail() {
  failed=$((failed + 1))
  echo "  FAIL  $1"
  [ $# -lt 2 ] || printf '%s\n' "$2" | sed 's/^/          /'
}
check() { if [ "$2" == "$3" ]; then pass "$1"; else fail "$1" "want: $3"$'\n'"got:  $2"; fi; }

echo "== the tests under wine"
if timeout 300 wine "$wbuild/nvman_tests.exe" --gtest_brief=1 --gtest_filter='-ConsoleTest.*'; then
  pass "the tests of the floors, of the program on real files and of the wing"
else
  fail "the tests of the floors, of the program on real files and of the wing"
fi
xml="$work/console.xml"
# A console window's input works only in a wine server that no program
# without a console has used (wine 8): the one of the tests above is ended
# first, and the report's path is written out here, not asked of winepath.
wineserver -k >/dev/null 2>&1 || true
wineserver -w
timeout 300 xvfb-run -a wineconsole "$wbuild/nvman_tests.exe" --gtest_filter='ConsoleTest.*' \
  --gtest_output="xml:Z:${xml//\//\\}" >/dev/null 2>&1 || true
if [ -f "$xml" ] && grep -q '<testsuites tests="[1-9][0-9]*" failures="0" disabled="0" errors="0"' "$xml" &&
  ! grep -q '<skipped' "$xml"; then
  pass "the console's tests, in wineconsole"
else
  fail "the console's tests, in wineconsole" "$(cat "$xml" 2>/dev/null || echo 'no report')"
fi

echo "== the scripting options beside the native build's"
# compare DATASET STEP...: each step (one line of arguments) run by both on
# copies of the same data in turn, each seeing what the ones before left.
compare() {
  local set=$1
  shift
  mkdir -p "$work/$set-linux" "$work/$set-windows"
  cp -r "$work/data/." "$work/$set-linux/"
  cp -r "$work/data/." "$work/$set-windows/"
  local step args lstatus wstatus same why
  for step in "$@"; do
    read -r -a args <<<"$step"
    set +e
    (cd "$work/$set-linux" && "$build/nvman" --dir . "${args[@]}" >"$work/linux.out" 2>"$work/linux.err")
    lstatus=$?
    (cd "$work/$set-windows" && timeout 120 wine "$wbuild/nvman.exe" --dir . "${args[@]}" >"$work/windows.out" \
      2>"$work/windows.err")
    wstatus=$?
    set -e
    same=1 why=""
    [ $lstatus = $wstatus ] || { same=0; why+="exit status $lstatus, under wine $wstatus; "; }
    cmp -s "$work/linux.out" "$work/windows.out" || { same=0; why+="standard output differs; "; }
    cmp -s "$work/linux.err" "$work/windows.err" || { same=0; why+="standard error differs; "; }
    # The files, but the lock file, which the Windows lock removes at the end.
    [ "$(files "$work/$set-linux")" == "$(files "$work/$set-windows")" ] || { same=0; why+="the files differ; "; }
    [ ! -e "$work/$set-windows/nvman.lock" ] || { same=0; why+="nvman.lock was left; "; }
    if [ $same = 1 ]; then
      pass "$set: nvman $step (status $wstatus)"
    else
      fail "$set: nvman $step" "$why"$'\n'"$(diff "$work/linux.out" "$work/windows.out" | head -5)"$'\n'"$(
        diff "$work/linux.err" "$work/windows.err" | head -5)"
    fi
  done
}
files() { (cd "$1" && for f in *; do [ "$f" = nvman.lock ] || echo "$f $(md5sum <"$f")"; done); }
mkdir -p "$work/data"
cp "$top/examples/QUICKCFG.DAT" "$top/examples/NVM.CFG" "$top/examples/norva.ctl" "$work/data/"
# Settings for --apply, in the form --list --json writes, in a file of the
# data directory (both run there).
"$build/nvman" --dir "$work/data" --list --json | sed 's/"value": "C:\\\\NORVA\\\\LOG"/"value": "E:\\\\APPLIED"/' \
  >"$work/data/apply.json"
grep -q 'E:\\\\APPLIED' "$work/data/apply.json" || fail "the settings for --apply hold the new LogPath"
compare examples \
  "--list" "--list --json" "--get LogPath" "--get logpath" "--get NoSuchSetting" "--check" "--print" \
  "--set LogPath=D:\\LOGS --print" "--set LogPath=D:\\LOGS" "--get LOGPATH" \
  "--set UseLog=No --set PacketSize=300" "--set PacketSize=nonsense" "--set NoSuchSetting=1" "--check" \
  "--list --json" "--print" "--version" "--help" "--bogus" "--apply apply.json --print" "--apply apply.json" \
  "--get LogPath"
# A file --apply cannot read: the same status and words, the system's reason.
set +e
unread=$(cd "$work/examples-windows" && timeout 60 wine "$wbuild/nvman.exe" --dir . --apply no-such-file 2>&1)
unread_status=$?
set -e
check "--apply of a file that is not there: status 1, and why" "$unread_status ${unread%%(*}" \
  "1 nvman: 'no-such-file' could not be read "
# A control file with lines written by hand, which a Save leaves out: the
# report, and the backup that keeps them under a numbered name.
printf '; my board\r\nLOGPATH C:\\LOG\r\nTEARLINE Norva\r\n' >"$work/data/norva.ctl"
rm -f "$work/data/NVM.CFG" "$work/data/apply.json"
compare handwritten \
  "--check" "--print" "--set LogPath=D:\\ONE" "--check" "--set LogPath=D:\\TWO" "--set LogPath=D:\\THREE" "--list"

echo "== refusals at the start"
mkdir -p "$work/empty"
set +e
refused=$(cd "$work" && timeout 60 wine "$wbuild/nvman.exe" --dir "Z:${work//\//\\}\\examples-windows" \
  </dev/null 2>&1)
refused_status=$?
missing=$(cd "$work" && timeout 60 wine "$wbuild/nvman.exe" --print --dir "Z:${work//\//\\}\\empty" 2>&1)
missing_status=$?
native_missing=$("$build/nvman" --print --dir "$work/empty" 2>&1)
native_missing_status=$?
set -e
check "without a console for its input: status 2, and why" "$refused_status $refused" \
  "2 nvman: standard input is not a console; nvman runs in a console (--print needs none)"
# The line after it names the folder, in the system's own way.
check "--print without QUICKCFG.DAT: the status and fatal line of the native nvman, nothing made" \
  "$missing_status $(printf '%s' "$missing" | head -1) $(ls -A "$work/empty" | wc -l)" \
  "$native_missing_status $(printf '%s' "$native_missing" | head -1) 0"

echo "== journeys in tmux"
setting_item() { sed -n "s/^ *{\([0-9]*\), *\" $1 *\".*/\1/p" "$top/src/config/settings_catalogue.h"; }
menu_bar=$(printf '%19s%-20s%-20s%s' '' ' Configure ' ' Norva ' ' Exit')
screen() { tm capture-pane -p -t "$session"; }
row() { screen | sed -n "${1}p"; }
wait_until() {
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -lt $deadline ]; do
    if eval "$2"; then return 0; fi
    sleep 0.2
  done
  return 1
}
keys() { for k in "$@"; do tm send-keys -t "$session" "$k"; sleep 0.15; done; }
# start NAME: nvman.exe under wine in a tmux of 80 x 25, on a copy of the example data.
start() {
  session=$1
  dir="$work/journey-$1"
  mkdir -p "$dir"
  cp "$top/examples/QUICKCFG.DAT" "$top/examples/NVM.CFG" "$top/examples/norva.ctl" "$dir/"
  tm new-session -d -s "$session" -x 80 -y 25 -c "$dir" \
    "wine '$wbuild/nvman.exe'; echo \$? >.status; exec sleep 3600"
}

start edit
if ! wait_until 60 '[ "$(row 1)" == "$menu_bar" ]'; then
  fail "nvman.exe shows its menu bar" "$(screen)"
else
  pass "nvman.exe shows its menu bar"
  downs=()
  for ((i = 1; i < $(setting_item LogPath); i++)); do downs+=(Down); done
  keys N "${downs[@]}" Enter Enter
  if ! wait_until 10 '[[ "$(row 3)" == *"C:\\NORVA\\LOG "* ]]'; then
    fail "the edit box of LogPath" "$(screen)"
  else
    pass "the edit box of LogPath"
    # A second copy in the same directory is refused while the session holds the lock.
    set +e
    second=$(cd "$work" && timeout 60 wine "$wbuild/nvman.exe" --dir "Z:${dir//\//\\}" --set UseLog=No 2>&1)
    second_status=$?
    set -e
    check_second="$second_status ${second%% by process*}"
    check "a second copy's --set is refused while the session runs" "$check_second" \
      "1 nvman: the control file of this directory is already being edited"
    keys C-Home 'D:\WIN' Enter Escape Escape E Enter
    if wait_until 20 '[ -f "$dir/.status" ]'; then
      check "Save ends the program, status 0" "$(cat "$dir/.status")" 0
      check "norva.ctl has the new LogPath" "$(grep -a '^LOGPATH' "$dir/norva.ctl")" $'LOGPATH D:\\WIN\r'
      check "norva.ctl.bak is the file as it was" "$(md5sum <"$dir/norva.ctl.bak")" "$(md5sum <"$top/examples/norva.ctl")"
      check "no lock file is left" "$(ls "$dir" | grep -ci '^nvman.lock$' || true)" 0
    else
      fail "Save did not end the program" "$(screen)"
    fi
  fi
fi

start interrupt
if wait_until 60 '[ "$(row 1)" == "$menu_bar" ]'; then
  keys N Enter C-Home X
  keys C-c
  if wait_until 20 '[ -f "$dir/.status" ]'; then
    # STATUS_CONTROL_C_EXIT, of which a POSIX parent sees the low byte.
    check "Ctrl-C ends the program as the system ends one by Ctrl-C" "$(cat "$dir/.status")" 58
    check "Ctrl-C writes nothing" "$(md5sum <"$dir/norva.ctl") $(ls "$dir" | tr '\n' ' ')" \
      "$(md5sum <"$top/examples/norva.ctl") NVM.CFG QUICKCFG.DAT norva.ctl "
  else
    fail "Ctrl-C did not end the program" "$(screen)"
  fi
else
  fail "nvman.exe shows its menu bar" "$(screen)"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
