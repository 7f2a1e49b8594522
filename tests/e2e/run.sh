#!/usr/bin/env bash
# End-to-end journeys of nvman in a real terminal: each runs the binary in a
# detached tmux session of 80 x 25, drives it with send-keys and reads the
# screen back with capture-pane (-e for the colours).
#
# Usage: tests/e2e/run.sh [--lang LOCALE] [path to nvman]   (default: build/nvman)
# ctest runs it on the build's nvman (so tools/test.sh does), once as it is
# and once with --lang C, and tools/package.sh on the nvman of the Debian
# package. A cross build's ctest runs it on a script that starts nvman
# through qemu-user and sets NVMAN_E2E_EMULATED=1: the checks qemu cannot
# host are skipped then, each with its reason. --lang runs the program under
# that locale in a UTF-8 tmux, as LANG=C over SSH into a UTF-8 terminal, with
# --charset=vt100 (tmux answers that it decodes UTF-8, which would get UTF-8
# otherwise: a journey checks that): the lines come through the VT100
# line-drawing set (tmux shows ─ for the double line, ▒ for the hatching) and
# the letters as ASCII. Prints a line per check
# and a closing "N passed, N failed" line; the exit status is not 0 when a
# check failed. A journey that does not find a screen it expects fails there,
# showing the screen it found.
set -uo pipefail
export LC_ALL=C.UTF-8
lang=C.UTF-8
if [ "${1:-}" = --lang ]; then
  lang=$2
  shift 2
fi

top=$(cd "$(dirname "$0")/../.." && pwd)
nvman=$(cd "$(dirname "${1:-$top/build/nvman}")" && pwd)/$(basename "${1:-$top/build/nvman}")
if [ ! -x "$nvman" ]; then
  echo "no nvman at $nvman: build it first" >&2
  exit 2
fi
command -v tmux >/dev/null 2>&1 || bash "$top/tools/deps.sh" tests || exit 2

work=$(mktemp -d "${TMPDIR:-/tmp}/nvman-e2e.XXXXXX")
sock="$work/tmux.sock"
tm() { tmux -S "$sock" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

passed=0 failed=0
journey=""
pass() { passed=$((passed + 1)); echo "  ok    $journey: $1"; }
fail() {
  failed=$((failed + 1))
  echo "  FAIL  $journey: $1"
  [ $# -lt 2 ] || printf '%s\n' "$2" | sed 's/^/          /'
}
begin() { journey=$1; echo "$journey"; }
skipped=0
# emulated REASON: true (and the journey's check is told as skipped) under qemu-user.
emulated() {
  [ "${NVMAN_E2E_EMULATED:-0}" = 1 ] || return 1
  skipped=$((skipped + 1))
  echo "  skip  $journey: under qemu-user $1"
}

# check DESCRIPTION GOT WANT
check() {
  if [ "$2" == "$3" ]; then pass "$1"; else fail "$1" "want: $3"$'\n'"got:  $2"; fi
}
# check_match DESCRIPTION GOT PATTERN (a glob: ? is any one character)
check_match() {
  # shellcheck disable=SC2053
  if [[ $2 == $3 ]]; then pass "$1"; else fail "$1" "want: $3"$'\n'"got:  $2"; fi
}

# A journey reaches a setting by its name, never by counting: its item comes
# from the rows of the settings catalogue, so that a setting added before it
# moves the keys along. setting_row NAME: the screen row of its menu item;
# downs_to NAME: the Down presses from item 1, where the menu opens, to it.
setting_item() { sed -n "s/^ *{\([0-9]*\), *\" $1 *\".*/\1/p" "$top/src/config/settings_catalogue.h"; }
setting_row() { echo $(($(setting_item "$1") + 2)); }
downs_to() {
  local item
  item=$(setting_item "$1")
  if [ -z "$item" ]; then echo "no setting called $1" >&2; exit 2; fi
  local i
  for ((i = 1; i < item; i++)); do printf 'Down '; done
}
logpath_row=$(setting_row LogPath)

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The program runs under a shell with job control, as from a login shell, so
# that Ctrl-Z can stop it. The shell notes the terminal modes before and
# after, the exit status, and the modes while the program is stopped; "go"
# makes it resume a stopped program.
cat >"$work/wrap.sh" <<'EOF'
set -m
trap : INT  # the shell carries on when the program ends by Ctrl-C
stty -g >.before
"$@"
status=$?
while [ $status = 148 ]; do
  echo "the shell's own text"
  stty -g >.stopped
  while [ ! -e .go ]; do sleep 0.05; done
  rm -f .go .stopped
  fg >/dev/null
  status=$?
done
stty -g >.after
echo $status >.status
exec sleep 3600
EOF

# start NAME [--term TERM] [--no-tmux-var] [--size WxH] [--no-quickcfg] [--]
# [ARGS...]: a session named NAME running nvman in a scratch folder of its
# own, holding a QUICKCFG.DAT of zeros, an NVM.CFG and a norva.ctl (unless
# one is there). --no-tmux-var removes TMUX from its environment, as ssh
# from inside tmux does; --own-charset leaves out the --charset=vt100 of a
# run under another locale than UTF-8.
start() {
  session=$1
  shift
  local term=tmux-256color size=80x25 quickcfg=1 unset=() charset=()
  [ "$lang" = C.UTF-8 ] || charset=(--charset=vt100)
  while [ $# -gt 0 ]; do
    case $1 in
      --term) term=$2; shift 2 ;;
      --no-tmux-var) unset=(-u TMUX); shift ;;
      --own-charset) charset=(); shift ;;
      --size) size=$2; shift 2 ;;
      --no-quickcfg) quickcfg=0; shift ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  dir="$work/$session"
  mkdir -p "$dir"
  [ $quickcfg = 0 ] || head -c 1421 /dev/zero >"$dir/QUICKCFG.DAT"
  if [ $quickcfg = 1 ]; then
    printf ' 3 \r\n' >"$dir/NVM.CFG"
    [ -e "$dir/norva.ctl" ] || printf 'LOGPATH C:\\LOG\r\nDUPPATH C:\\DUP\r\n' >"$dir/norva.ctl"
  fi
  tm new-session -d -s "$session" -x "${size%x*}" -y "${size#*x}" -c "$dir" \
    env "${unset[@]}" TERM="$term" ESCDELAY=25 LANG="$lang" LC_ALL="$lang" bash "$work/wrap.sh" "$nvman" "${charset[@]}" "$@"
}

pane() { tm display-message -p -t "$session" "$1"; }
# The text of the pane, one line a row, trailing blanks kept. tmux keeps a
# character of the VT100 line-drawing set as its letter with a mark, which
# capture-pane -e gives as SO ... SI: those letters are read as the glyphs
# the set draws (a tmux client draws them so: see "drawn by a tmux client").
screen_text() { tm capture-pane -p -e -N -t "$session" | line_drawing; }
line_drawing() {
  LC_ALL=C awk '
    BEGIN {
      n = split("j ┘ k ┐ l ┌ m └ n ┼ q ─ t ├ u ┤ v ┴ w ┬ x │ a ▒ f ° g ± y ≤ z ≥ { π } £ ~ · ` ◆", p, " ")
      for (k = 1; k < n; k += 2) glyph[p[k]] = p[k + 1]
      lines = 0
    }
    {
      out = ""; len = length($0); i = 1
      while (i <= len) {
        c = substr($0, i, 1)
        if (c == "\033") {  # a sequence: its final byte ends it
          j = i + 1
          if (substr($0, j, 1) == "[") { j++; while (j <= len && substr($0, j, 1) !~ /[@-~]/) j++ }
          i = j + 1
          continue
        }
        if (c == "\016") { lines = 1; i++; continue }
        if (c == "\017") { lines = 0; i++; continue }
        out = out ((lines && (c in glyph)) ? glyph[c] : c)
        i++
      }
      print out
    }'
}
# One row, trailing blanks dropped (tmux keeps no blanks behind the last written cell).
row_text() { screen_text | sed -n "${1}p" | sed 's/ *$//'; }
# Characters col1..col2 of a row.
cells_text() {
  local line
  line=$(row_text "$1")
  while [ ${#line} -lt "$3" ]; do line+=" "; done
  printf '%s' "${line:$(($2 - 1)):$(($3 - $2 + 1))}"
}
# What stands beyond column 80 and below row 25, blanks dropped.
beyond_screen() {
  screen_text | {
    n=0
    while IFS= read -r line; do
      n=$((n + 1))
      if [ $n -le 25 ]; then printf '%s' "${line:80}"; else printf '%s' "$line"; fi
    done
  } | tr -d ' '
}

# The attributes of the pane as PC attribute bytes: per row two hex digits a
# cell (background, then foreground; "-" for the terminal's own colour), read
# from capture-pane -e. Bold is a bright foreground and blink a bright
# background, as on an 8-colour terminal.
screen_attrs() {
  tm capture-pane -p -e -N -t "$session" | LC_ALL=C awk '
    BEGIN { split("0 4 2 6 1 5 3 7", pc, " "); fg = -1; bg = -1; bold = 0; blink = 0 }
    function digit(v, bright) {
      if (v < 0) return "-"
      if (v < 8 && bright) v += 8
      return substr("0123456789ABCDEF", pc[v % 8 + 1] + (v >= 8 ? 8 : 0) + 1, 1)
    }
    function sgr(params,   n, p, k, v) {
      n = split(params, p, ";")
      if (n == 0) { n = 1; p[1] = 0 }
      for (k = 1; k <= n; k++) {
        v = p[k] + 0
        if (v == 0) { fg = -1; bg = -1; bold = 0; blink = 0 }
        else if (v == 1) bold = 1
        else if (v == 22) bold = 0
        else if (v == 5) blink = 1
        else if (v == 25) blink = 0
        else if (v >= 30 && v <= 37) fg = v - 30
        else if (v == 39) fg = -1
        else if (v >= 40 && v <= 47) bg = v - 40
        else if (v == 49) bg = -1
        else if (v >= 90 && v <= 97) fg = v - 90 + 8
        else if (v >= 100 && v <= 107) bg = v - 100 + 8
        else if ((v == 38 || v == 48) && p[k + 1] == 5) { if (v == 38) fg = p[k + 2] + 0; else bg = p[k + 2] + 0; k += 2 }
      }
    }
    {
      out = ""; n = length($0); i = 1
      while (i <= n) {
        c = substr($0, i, 1)
        if (c == "\033") {
          j = i + 2; params = ""
          while (j <= n && substr($0, j, 1) ~ /[0-9;]/) { params = params substr($0, j, 1); j++ }
          if (substr($0, j, 1) == "m") sgr(params)
          i = j + 1
          continue
        }
        if (c == "\016" || c == "\017") { i++; continue }  # shifts of the line-drawing set
        if (!(c >= "\200" && c < "\300")) out = out digit(bg, blink) digit(fg, bold)
        i++
      }
      print out
    }'
}
attr_at() {
  local line
  line=$(screen_attrs | sed -n "${1}p")
  printf '%s' "${line:$((2 * ($2 - 1))):2}"
}
cursor() { pane '#{cursor_y},#{cursor_x}' | awk -F, '{ print $1 + 1 "," $2 + 1 }'; }

# wait_until SECONDS CODE: true as soon as the shell code CODE is.
wait_until() {
  local tries=$(($1 * 50))
  while [ $tries -gt 0 ]; do
    eval "$2" >/dev/null 2>&1 && return 0
    sleep 0.02
    tries=$((tries - 1))
  done
  return 1
}
screen_has() { screen_text | tr -s ' \n' '  ' | grep -q -- "$1"; }
row_is() { [ "$(row_text "$1")" == "$2" ]; }
cells_are() { [ "$(cells_text "$1" "$2" "$3")" == "$4" ]; }
attr_is() { [ "$(attr_at "$1" "$2")" == "$3" ]; }
ended() { [ -e "$dir/.status" ]; }
stopped() { [ -e "$dir/.stopped" ]; }

# Keys, then time for the program to answer (the Esc delay and the redraw):
# until the screen and the cursor stay as they are.
keys() {
  tm send-keys -t "$session" "$@"
  sleep 0.1
  local last now tries=40
  last=$(screen_text; cursor)
  while [ $tries -gt 0 ]; do
    sleep 0.05
    now=$(screen_text; cursor)
    [ "$now" == "$last" ] && return
    last=$now
    tries=$((tries - 1))
  done
}

# The process of nvman in the session: the child of the pane's shell.
nvman_pid() {
  local shell_pid stat
  shell_pid=$(pane '#{pane_pid}')
  for stat in /proc/[0-9]*/stat; do
    read -r line <"$stat" 2>/dev/null || continue
    line=${line##*) }
    set -- $line
    [ "$2" = "$shell_pid" ] && [ "$(cat "${stat%/stat}/comm" 2>/dev/null)" != sleep ] && echo "${stat//[^0-9]/}" && return
  done
}

snapshot() { (cd "$dir" && for f in *; do cksum "$f"; done); }
# The directory as the program found it, taken while it runs: all but the
# lock file it holds, which goes when it ends.
as_found() { snapshot | grep -v ' nvman\.lock$'; }

# Once the program has ended: the terminal is as it was before it started.
check_given_back() {
  check "$1: the terminal modes are back" "$(cat "$dir/.after" 2>/dev/null)" "$(cat "$dir/.before")"
  check "$1: alternate screen left, cursor shown, autowrap on, cursor keys and keypad in normal mode" \
    "$(pane '#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_cursor_flag} #{keypad_flag}')" "0 1 1 0 0"
}

# What the screen shows of the hatching, the double line and a box's corner
# and side: CP437's glyphs in UTF-8, or the VT100 set's under another locale.
if [ "$lang" = C.UTF-8 ]; then
  shade='░' line='═' corner='╔' side='║' stand_ins='C:←]2;owned•←[2J☺'
else
  shade='▒' line='─' corner='┌' side='│' stand_ins='C:<]2;owned·<[2Jo'
fi
hatch=$(printf "$shade%.0s" $(seq 80))
double=$(printf "$line%.0s" $(seq 80))
echo "the program under LANG=$lang"
menu_bar=$(printf '%19s%-20s%-20s%s' '' ' Configure ' ' Norva ' ' Exit')

# The main screen as start-up draws it, in the colours given (normal and
# highlighted item, title).
check_main_screen() {
  local label=$1 bar=$2 title=$3
  check "$label: menu bar" "$(row_text 1)" "$menu_bar"
  check "$label: double lines on rows 2 and 24" "$(row_text 2)|$(row_text 24)" "$double|$double"
  check "$label: hatching on rows 3 to 23" "$(row_text 3)|$(row_text 23)" "$hatch|$hatch"
  check "$label: title on row 15" "$(cells_text 15 30 49)" " Norva Manager 3.00 "
  check "$label: row 25 blank" "$(row_text 25)" ""
  check "$label: colours of bar, hot letter, rest, lines, hatching, title" \
    "$(attr_at 1 21) $(attr_at 1 41) $(attr_at 1 42) $(attr_at 2 1) $(attr_at 3 1) $(attr_at 15 31) $(attr_at 24 80)" \
    "$bar 0E 03 04 07 $title 04"
}

# ---------------------------------------------------------------------------
begin "main screen"
start main
if wait_until 5 'row_is 1 "$menu_bar"'; then
  check_main_screen "colour" 4F F0
  check "the cursor stands behind the highlighted item" "$(cursor)" "1,31"
  check "alternate screen on, autowrap off" "$(pane '#{alternate_on} #{wrap_flag}')" "1 0"
  check "cursor keys and (inside tmux) the keypad in application mode" \
    "$(pane '#{keypad_cursor_flag} #{keypad_flag}')" "1 1"
else
  fail "the main screen did not appear" "$(screen_text)"
fi

for arg in M -m --mono; do
  begin "monochrome ($arg)"
  start "mono$arg" -- "$arg"
  if wait_until 5 'row_is 1 "$menu_bar"'; then
    check_main_screen "monochrome" 0F 0F
  else
    fail "the main screen did not appear" "$(screen_text)"
  fi
done

begin "8-colour terminal"
start linux --term linux
if wait_until 5 'row_is 1 "$menu_bar"'; then
  check_main_screen "TERM=linux (bright as bold and blink)" 4F F0
  check "no colour above 7 is sent" "$(tm capture-pane -p -e -t "$session" | grep -c $'\e\\[\\(9[0-7]\\|10[0-7]\\)m')" "0"
else
  fail "the main screen did not appear" "$(screen_text)"
fi

# What a tmux client draws on its own terminal (a UTF-8 one): the lines and
# the hatching as the glyphs, whichever set they came through.
begin "drawn by a tmux client"
start drawn
if wait_until 5 'row_is 1 "$menu_bar"'; then
  inner=$session
  tm new-session -d -s "$inner-client" -x 80 -y 26 "env -u TMUX TERM=tmux-256color tmux -S '$sock' attach -t '$inner'"
  session="$inner-client"
  client_text() { tm capture-pane -p -t "$session" | sed 's/ *$//'; }
  if wait_until 5 '[ "$(client_text | sed -n 2p)" == "$double" ]'; then
    check "the client draws the double lines and the hatching" \
      "$(client_text | sed -n 2p)|$(client_text | sed -n 3p)|$(client_text | sed -n 24p)" "$double|$hatch|$double"
  else
    fail "the client does not draw the lines" "$(client_text)"
  fi
  tm kill-session -t "$session"
  session=$inner
else
  fail "the main screen did not appear" "$(screen_text)"
fi

# tmux repeats ASCII characters only. Reached with TERM=xterm-256color and no
# TMUX in the environment (ssh from inside a tmux whose default-terminal is
# xterm-256color), the program asks the terminal and draws the same cells as
# under TERM=tmux-256color.
begin "tmux reached as xterm-256color"
drawn() { wait_until 5 'row_is 1 "$menu_bar"' && wait_until 2 'row_is 24 "$double" && row_is 23 "$hatch"'; }
# The attributes with the foreground of a blank cell left out: nothing shows
# it (a blank written, or one erased, in the same background).
seen_attrs() {
  python3 -c '
import sys
text, attrs = open(sys.argv[1], encoding="utf-8").read().split("\n"), open(sys.argv[2]).read().split("\n")
for row in range(25):
    t = (text[row] if row < len(text) else "").ljust(80)
    a = (attrs[row] if row < len(attrs) else "").ljust(160, "-")
    print("".join(a[2 * c] + ("." if t[c] == " " else a[2 * c + 1]) for c in range(80)))
' <(screen_text) <(screen_attrs)
}
start as_tmux
if drawn; then
  want_text=$(screen_text) want_attrs=$(seen_attrs)
  start as_xterm --term xterm-256color --no-tmux-var
  if drawn; then
    check "the same cells as under TERM=tmux-256color" "$(screen_text)" "$want_text"
    check "the same colours" "$(seen_attrs)" "$want_attrs"
  else
    fail "the screen is not drawn whole" "$(screen_text)"
  fi
else
  fail "the main screen did not appear" "$(screen_text)"
fi

if [ "$lang" != C.UTF-8 ]; then
  # Without --charset the terminal is asked: tmux decodes UTF-8, and gets it.
  begin "LANG=$lang in a UTF-8 terminal"
  start own_charset --own-charset
  if wait_until 5 'row_is 1 "$menu_bar"'; then
    check "the double line and the hatching in UTF-8" "$(cells_text 2 1 3)|$(cells_text 3 1 3)" "═══|░░░"
  else
    fail "the main screen did not appear" "$(screen_text)"
  fi
fi

# ---------------------------------------------------------------------------
begin "Esc"
start esc
wait_until 5 'row_is 1 "$menu_bar"'
before=$(cursor)
t0=$(now_ms)
tm send-keys -t "$session" Escape
wait_until 2 'test "$(cursor)" != "$before"'
elapsed=$(($(now_ms) - t0))
if wait_until 1 'attr_is 1 61 4F'; then
  pass "Esc at the menu bar opens Exit"
  if [ $elapsed -le 100 ]; then pass "answered within 100 ms ($elapsed ms)"; else fail "answered in $elapsed ms, more than 100"; fi
else
  fail "Esc at the menu bar did not open Exit" "$(screen_text)"
fi
keys Escape
keys Right
check "Esc then Right: back at the menu bar, which moves" "$(attr_at 1 21)" "4F"

# ---------------------------------------------------------------------------
begin "save"
start save
wait_until 5 'row_is 1 "$menu_bar"'
original=$(cat "$dir/norva.ctl")
keys N
check "N highlights Norva" "$(attr_at 1 41)" "4F"
keys Escape
keys E
check "E highlights Exit" "$(attr_at 1 61)" "4F"
keys Enter
if wait_until 5 'ended'; then
  check "Save ends the program with status 0" "$(cat "$dir/.status")" "0"
  check "Save writes norva.ctl anew" "$(head -1 "$dir/norva.ctl")" $'; Norva.ctl generated by Norva Manager 3.00\r'
  check_given_back "after Save"
  check "the program's screen is gone" "$(screen_text | grep -c "[$shade$line]")" "0"
else
  fail "Save did not end the program" "$(screen_text)"
fi

begin "save a hand-written file"
mkdir -p "$work/handwritten"
printf '; my board\r\nLOGPATH C:\\LOG\r\nTEARLINE Norva\r\n' >"$work/handwritten/norva.ctl"
original=$(cat "$work/handwritten/norva.ctl")
start handwritten
wait_until 5 'row_is 1 "$menu_bar"'
keys E
keys Enter
if wait_until 5 'ended'; then
  check "status 0" "$(cat "$dir/.status")" "0"
  check "the file as it was is kept as norva.ctl.bak" "$(cat "$dir/norva.ctl.bak")" "$original"
  wait_until 2 'screen_has "is kept in norva.ctl.bak"'
  check "after the terminal is given back, what Save left out is told" \
    "$(screen_text | grep -e '^nvman:' -e '^  line' | sed 's/ *$//')" \
    "nvman: the saved norva.ctl leaves out 2 lines of the file as it was read:
  line 1 (a comment): ; my board
  line 3 (not a keyword nvman knows): TEARLINE Norva
nvman: the file as it was is kept in norva.ctl.bak"
  check_given_back "after the report"
else
  fail "Save did not end the program" "$(screen_text)"
fi

begin "a second copy"
start first
wait_until 5 'row_is 1 "$menu_bar"'
# The second copy gets a terminal of its own, as a sysop's second login would.
tm new-session -d -s second -x 80 -y 25 -c "$dir" \
  "bash -c '\"\$0\" 2>\"\$1/.second.err\"; echo \$? >\"\$1/.second.status\"' '$nvman' '$dir'"
wait_until 5 '[ -s "$dir/.second.status" ]'
second=$(cat "$dir/.second.err")
status=$(cat "$dir/.second.status" 2>/dev/null)
check "a second copy in the same directory ends with status 1" "$status" "1"
emulated "the process that holds the directory is qemu's, under qemu's name" ||
  check_match "it names the copy that holds the directory" "$second" \
    "nvman: the control file of this directory is already being edited by process $(nvman_pid) (nvman); *"
keys E
keys Down
keys Enter
if wait_until 5 'ended'; then
  check "the first copy carries on and quits" "$(cat "$dir/.status")" "0"
else
  fail "the first copy did not quit" "$(screen_text)"
fi

begin "quit"
start quit
wait_until 5 'row_is 1 "$menu_bar"'
original=$(as_found)
keys E
if [ "$(cells_text 3 60 65)|$(cells_text 4 60 65)" != " Save | Quit " ]; then
  fail "the Save/Quit list is not there" "$(screen_text)"
else
  keys Down
  keys Enter
  if wait_until 5 'ended'; then
    check "Quit ends the program with status 0" "$(cat "$dir/.status")" "0"
    check "Quit writes nothing" "$(snapshot)" "$original"
    check_given_back "after Quit"
  else
    fail "Quit did not end the program" "$(screen_text)"
  fi
fi

# ---------------------------------------------------------------------------
# The road of one edit: N, down to LogPath, open it, edit the value in the
# line editor (function keys, Ctrl-Home and the rest reach it), back out, E, Save.
begin "edit LogPath"
start edit
wait_until 5 'row_is 1 "$menu_bar"'
keys N
if [ "$(cells_text "$logpath_row" 33 41)" != " LogPath " ]; then
  fail "the settings menu is not there" "$(screen_text)"
else
  # shellcheck disable=SC2046
  keys $(downs_to LogPath)
  check "Down to LogPath: it is under the bar" "$(attr_at "$logpath_row" 34)" "4F"
  keys Enter
  keys Enter
  if [ "$(cells_text 3 20 25)" != 'C:\LOG' ]; then
    fail "the edit box of LogPath is not there" "$(screen_text)"
  else
    check "the edit box shows the value, cursor at its start" "$(cells_text 3 20 25) $(cursor)" 'C:\LOG 3,20'
    # Every exit key but Esc and Enter puts the cursor back at the field's start.
    missed=""
    for k in F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 S-F1 S-F5 S-F10 C-F1 C-F5 C-F10 M-F1 M-F5 M-F10 \
      Tab BTab Up Down PPage NPage C-g C-a C-j; do
      keys Right Right
      keys "$k"
      [ "$(cursor)" == "3,20" ] || missed+=" $k"
    done
    check "F1-F10 alone and with Shift, Ctrl, Alt; Tab, Shift-Tab, Up, Down, PgUp, PgDn, Ctrl-G, Ctrl-A, Ctrl-Enter reach it" \
      "${missed:-none missed}" "none missed"
    keys End
    check "End: behind the text" "$(cursor)" "3,26"
    keys Home
    check "Home: at the start" "$(cursor)" "3,20"
    keys C-Home
    check "Ctrl-Home blanks the field" "$(cells_text 3 20 61)" "$(printf '%42s' '')"
    keys 'D:\NEW'
    check "typed in overwrite mode" "$(cells_text 3 20 25)" 'D:\NEW'
    keys Home Right Right IC X
    check "Ins: insert mode" "$(cells_text 3 20 26)" 'D:X\NEW'
    keys DC
    check "Del" "$(cells_text 3 20 26)" 'D:XNEW '
    keys End BSpace
    check "Backspace" "$(cells_text 3 20 26)" 'D:XNE  '
    keys Home Right Right Right C-End
    check "Ctrl-End blanks from the cursor on" "$(cells_text 3 20 26)" 'D:X    '
    keys Enter
    keys Escape
    keys Escape
    keys E
    keys Enter
    if wait_until 5 'ended'; then
      check "Save writes the new LogPath" "$(grep -a '^LOGPATH' "$dir/norva.ctl")" $'LOGPATH D:X\r'
      check_given_back "after Save"
    else
      fail "Save did not end the program" "$(screen_text)"
    fi
  fi
fi

# Alt with a letter is an extended key of its own, as under DOS: the menu bar
# and the line editor do nothing with it (tmux sends ESC x for Alt-X). The
# keypad's Enter is Enter (in numeric keypad mode tmux would send a line feed).
begin "Alt-letters and the keypad's Enter"
start alt
wait_until 5 'row_is 1 "$menu_bar"'
before=$(screen_text; cursor)
keys M-x
keys M-n
keys M-E
check "Alt-X, Alt-N and Alt-E at the menu bar: nothing happens" "$(screen_text; cursor)" "$before"
keys N
# shellcheck disable=SC2046
keys $(downs_to LogPath) Enter Enter
if [ "$(cells_text 3 20 25)" != 'C:\LOG' ]; then
  fail "the edit box of LogPath is not there" "$(screen_text)"
else
  keys Right M-n M-x
  check "Alt-N and Alt-X in the edit box: it stays open, the cursor where it was" \
    "$(cells_text 3 20 25) $(cursor)" 'C:\LOG 3,21'
  keys Escape Escape Escape
  check "Esc three times: back at the menu bar" "$(row_text 3)" "$hatch"
  keys KPEnter
  check "the keypad's Enter opens the highlighted Norva menu" "$(cells_text "$logpath_row" 33 41)" " LogPath "
fi
keys Escape
keys E
keys Down
keys KPEnter
if wait_until 5 'ended'; then
  check "the keypad's Enter on Quit ends the program" "$(cat "$dir/.status")" "0"
  check_given_back "after Quit"
else
  fail "Quit did not end the program" "$(screen_text)"
fi

# Help in a data directory without nv_man.hlp: the installed pages, or those
# built into the program, and nothing is created. N, then Space, opens the
# node screen, whose help page (page 1) stands in a box from row 15.
begin "help without nv_man.hlp"
start nohelp
wait_until 5 'row_is 1 "$menu_bar"'
page1=$(sed -n '/^@page 1\( \|$\)/{n;p;q}' "$top/help/nv_man.txt")
keys N
keys Space
if wait_until 5 'cells_are 16 9 70 "$(printf "%-62s" "$page1")"'; then
  pass "the node screen shows the first line of help page 1"
  check "the box closes below the page" "$(cells_text 15 7 7)$(cells_text 16 7 8)" "$corner$side "
else
  fail "no help page on the node screen" "$(screen_text)"
fi
check "no nv_man.hlp was created" "$(ls "$dir" | grep -ci 'nv_man')" "0"
keys Escape
keys Escape
keys E
keys Down
keys Enter
wait_until 5 'ended' && check "Quit ends the program with status 0" "$(cat "$dir/.status")" "0"

# -d: the files of another directory; the working directory stays empty.
begin "--dir"
mkdir -p "$work/dirdata"
head -c 1421 /dev/zero >"$work/dirdata/QUICKCFG.DAT"
printf ' 3 \r\n' >"$work/dirdata/NVM.CFG"
start dirrun --no-quickcfg -- -d "$work/dirdata"
if wait_until 5 'row_is 1 "$menu_bar"'; then
  pass "the main screen appears"
  keys E
  keys Enter
  if wait_until 5 'ended'; then
    check "Save ends the program with status 0" "$(cat "$dir/.status")" "0"
    check "Save writes norva.ctl in the directory named" "$(head -1 "$work/dirdata/norva.ctl")" \
      $'; Norva.ctl generated by Norva Manager 3.00\r'
    check "nothing is written in the working directory" "$(ls "$dir")" ""
  else
    fail "Save did not end the program" "$(screen_text)"
  fi
else
  fail "the main screen did not appear" "$(screen_text)"
fi

# A mistyped option: a message and status 2, the terminal not taken over.
begin "unknown option"
start badopt -- --colour
if wait_until 5 'ended'; then
  check "status 2" "$(cat "$dir/.status")" "2"
  check "the message and the hint" "$(row_text 1)" "nvman: unknown option '--colour'; nvman --help lists the options"
  check "nothing else on the screen" "$(screen_text | sed -n '2,$p' | tr -d ' \n')" ""
  check_given_back "the terminal untouched"
else
  fail "the program did not end" "$(screen_text)"
fi

# A control file holding escape sequences and control bytes: they are shown
# as CP437 glyphs and never reach the terminal as what they are.
begin "control bytes in the control file"
mkdir -p "$work/bytes"
printf 'LOGPATH C:\033]2;owned\007\033[2J\001\r\n' >"$work/bytes/norva.ctl"
start bytes
wait_until 5 'row_is 1 "$menu_bar"'
title=$(pane '#{pane_title}')
keys N
if [ "$(cells_text "$logpath_row" 33 41)" != " LogPath " ]; then
  fail "the settings menu is not there" "$(screen_text)"
else
  # shellcheck disable=SC2046
  keys $(downs_to LogPath) Enter Enter
  check "the value shows its control bytes as glyphs" "$(cells_text 3 20 36)" "$stand_ins"
  check "the screen was not cleared by them" "$(row_text 10)" "$hatch"
  check "the terminal's title was not set by them" "$(pane '#{pane_title}')" "$title"
fi

# ---------------------------------------------------------------------------
begin "too small"
start small --size 60x20
if wait_until 5 'screen_has "This terminal is 60 x 20; nvman needs at least 80 x 25"'; then
  pass "the message gives the size needed and the size there is"
else
  fail "no message about the size" "$(screen_text)"
fi
keys N
tm resize-window -t "$session" -x 80 -y 25
if wait_until 5 'row_is 1 "$menu_bar"'; then
  pass "the program carries on when the terminal is large enough"
  check "a key typed meanwhile was not given to the program" "$(attr_at 1 21)" "4F"
else
  fail "no main screen after the resize" "$(screen_text)"
fi
tm resize-window -t "$session" -x 100 -y 30
sleep 0.3
tm resize-window -t "$session" -x 79 -y 30
wait_until 5 'screen_has "This terminal is 79 x 30"'
tm resize-window -t "$session" -x 100 -y 30
if wait_until 5 'row_is 2 "$double"'; then
  pass "larger: the screen at the top left"
  check "larger: the rest blank" "$(beyond_screen)" ""
  check "larger: drawn afresh" "$(cells_text 2 1 80)|$(cells_text 15 30 49)|$(attr_at 15 31)" \
    "$double| Norva Manager 3.00 |F0"
else
  fail "no main screen on a larger terminal" "$(screen_text)"
fi

begin "too small, then Ctrl-C"
start small-int --size 70x25
wait_until 5 'screen_has "This terminal is 70 x 25"'
keys C-c
if wait_until 5 'ended'; then
  check "Ctrl-C ends the program" "$(cat "$dir/.status")" "130"
  check_given_back "after Ctrl-C"
else
  fail "Ctrl-C did not end the program"
fi

# ---------------------------------------------------------------------------
signals=(HUP TERM INT USR1 ALRM RTMIN)
if [ "${NVMAN_E2E_EMULATED:-0}" = 1 ]; then
  begin "SIGRTMIN"
  emulated "a SIGRTMIN sent from outside reaches the program as another signal"
  signals=(HUP TERM INT USR1 ALRM)
fi
for sig in "${signals[@]}"; do
  begin "SIG$sig"
  start "sig-$sig"
  wait_until 5 'row_is 1 "$menu_bar"'
  keys N
  original=$(as_found)
  pid=$(nvman_pid)
  t0=$(now_ms)
  if [ $sig = INT ]; then keys C-c; else kill -$sig "$pid"; fi
  if wait_until 5 'ended'; then
    elapsed=$(($(now_ms) - t0))
    check "ends the program at once ($elapsed ms), status 128 + signal" \
      "$(cat "$dir/.status")" "$((128 + $(kill -l $sig)))"
    check "nothing written" "$(snapshot)" "$original"
    check_given_back "after SIG$sig"
  else
    fail "SIG$sig did not end the program" "$(screen_text)"
  fi
done

begin "hang-up"
start hangup
wait_until 5 'row_is 1 "$menu_bar"'
keys N
original=$(as_found)
pid=$(nvman_pid)
tm kill-session -t "$session"
if wait_until 5 'test ! -e "/proc/$pid"'; then
  pass "the program ends when its terminal goes away"
  check "nothing written" "$(snapshot)" "$original"
else
  fail "the program is still running after the hang-up"
  kill -KILL "$pid" 2>/dev/null
fi

# ---------------------------------------------------------------------------
begin "resize"
start winch
wait_until 5 'row_is 1 "$menu_bar"'
keys Right
tm resize-window -t "$session" -x 60 -y 20
wait_until 5 'screen_has "This terminal is 60 x 20"'
tm resize-window -t "$session" -x 80 -y 25
if wait_until 5 'row_is 2 "$double"'; then
  pass "SIGWINCH redraws the whole screen"
  check "the screen is as it was, Norva highlighted" "$(row_text 1)|$(attr_at 1 41)|$(row_text 3)" "$menu_bar|4F|$hatch"
else
  fail "no redraw after the resize" "$(screen_text)"
fi

begin "Ctrl-Z"
start suspend
wait_until 5 'row_is 1 "$menu_bar"'
keys C-z
if wait_until 5 'stopped'; then
  pass "Ctrl-Z suspends the program"
  check "while suspended: the terminal modes are back" "$(cat "$dir/.stopped")" "$(cat "$dir/.before")"
  wait_until 2 'screen_has "the shell'"'"'s own text"'
  check "while suspended: the shell's text shows as text" "$(screen_text | grep -c "the shell's own text")" "1"
  check "while suspended: alternate screen left, cursor shown, autowrap on, keypad modes normal" \
    "$(pane '#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_cursor_flag} #{keypad_flag}')" "0 1 1 0 0"
  touch "$dir/.go"
  if wait_until 5 'row_is 1 "$menu_bar"'; then
    pass "on resume the screen is drawn again"
    check "on resume: alternate screen, autowrap off, keypad modes set" \
      "$(pane '#{alternate_on} #{wrap_flag} #{keypad_cursor_flag} #{keypad_flag}')" "1 0 1 1"
    keys Left
    check "on resume: keys reach the program" "$(attr_at 1 61)" "4F"
  else
    fail "no screen after the resume" "$(screen_text)"
  fi
else
  fail "Ctrl-Z did not suspend the program" "$(screen_text)"
fi

# ---------------------------------------------------------------------------
begin "QUICKCFG.DAT missing"
start fatal --no-quickcfg
if wait_until 5 'ended'; then
  check "status 1" "$(cat "$dir/.status")" "1"
  check "the line stays on the terminal" "$(row_text 1 | sed 's/ *$//')" "QUICKCFG.DAT is missing!"
  check "the next line names the directory searched and --dir" \
    "$(tm capture-pane -p -J -t "$session" | sed -n 2p | sed 's/ *$//')" \
    "nvman: looked for it in $dir (--dir DIR names another directory)"
  check "NVM.CFG not created" "$(ls "$dir")" ""
  check_given_back "the terminal untouched"
else
  fail "the program did not end" "$(screen_text)"
fi

echo
echo "$passed passed, $failed failed$([ $skipped = 0 ] || echo ", $skipped skipped under qemu-user")"
[ $failed -eq 0 ]
