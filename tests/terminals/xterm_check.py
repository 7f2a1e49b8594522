#!/usr/bin/env python3
"""REP in a real xterm: the screen writer's streams with REP and the same
frames without it (from dump_streams) are drawn in xterm under Xvfb, and after
every frame xterm prints its screen (MC, CSI i) with the colours of each cell
through its printer command; the prints with REP must equal those without,
and those without must show the golden pictures' text (the lines of the VT100
set as the single lines xterm draws for them).

Then nvman itself runs in xterm, which answers its questions about the
terminal: REP must be found and used in the first frame, and xterm's print of
that frame must equal the one of nvman --no-rep.

Usage: xterm_check.py STREAMS_DIR [NVMAN]
Runs its own Xvfb on a free display. Prints a line per check and a closing
"N passed, N failed" line; exits 1 when a check failed.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata

ROWS, COLS = 25, 80
PATIENCE = 20  # seconds for one xterm run

# The pairs drawn: the profile with REP, the one without, the locale xterm
# runs in (UTF-8: xterm decodes UTF-8 and draws the VT100 set in it too, as
# with LANG=C over SSH into a UTF-8 terminal; C: xterm's 8-bit mode).
PAIRS = [
    ("utf8-rep", "utf8", "C.UTF-8"),
    ("vt100-rep", "vt100", "C.UTF-8"),
    ("vt100-rep", "vt100", "C"),
]

# Runs inside xterm: each frame, then a print of the screen, then it waits
# until the print is written before the next frame.
FEEDER = r'''
import os, sys, time, tty
streams, jobs, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
tty.setraw(1)  # as the program's own terminal modes: a line feed only moves down
out = os.fdopen(1, "wb", buffering=0)
for n in range(count):
    with open(os.path.join(streams, "%02d.bin" % n), "rb") as f:
        out.write(f.read())
    out.write(b"\x1b[i")
    deadline = time.time() + 10
    done = []
    while not done and time.time() < deadline:
        time.sleep(0.01)
        done = [j for j in os.listdir(jobs) if j.startswith("done.")]
    if done:
        os.rename(os.path.join(jobs, done[0]), os.path.join(jobs, "frame.%02d" % n))
with open(os.path.join(streams, "end.bin"), "rb") as f:
    out.write(f.read())
'''


# Runs inside xterm: nvman on a pseudo-terminal of its own, every byte passed
# on both ways (xterm answers nvman's questions) and what nvman sends
# recorded; once nvman has been quiet a while, a print of xterm's screen,
# then Quit (E, Down, Enter).
RELAY = r'''
import fcntl, os, pty, select, struct, sys, termios, time, tty
nvman, record, jobs = sys.argv[1], sys.argv[2], sys.argv[3]
args = sys.argv[4:]
tty.setraw(0)
pid, fd = pty.fork()
if pid == 0:
    os.execv(nvman, [nvman] + args)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
sent = bytearray()
last = time.time()
printed = quit_sent = False
deadline = time.time() + 15
while time.time() < deadline:
    ready, _, _ = select.select([fd, 0], [], [], 0.05)
    if fd in ready:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        sent += data
        os.write(1, data)
        last = time.time()
    if 0 in ready:
        os.write(fd, os.read(0, 4096))
    if sent and not printed and time.time() - last > 0.7:
        os.write(1, b"\x1b[i")
        printed = True
        while not [j for j in os.listdir(jobs) if j.startswith("done.")] and time.time() < deadline:
            time.sleep(0.01)
        os.write(fd, b"E\x1b[B\r")
with open(record, "wb") as f:
    f.write(bytes(sent))
os.waitpid(pid, 0)
'''


def run_nvman(display, nvman, args, work):
    """What nvman sent xterm, and xterm's print of its first frame."""
    jobs = tempfile.mkdtemp(dir=work)
    data = tempfile.mkdtemp(dir=work)
    with open(os.path.join(data, "QUICKCFG.DAT"), "wb") as f:
        f.write(bytes(1421))
    with open(os.path.join(data, "NVM.CFG"), "wb") as f:
        f.write(b" 3 \r\n")
    with open(os.path.join(data, "norva.ctl"), "wb") as f:
        f.write(b"LOGPATH C:\\LOG\r\n")
    relay = os.path.join(work, "relay.py")
    with open(relay, "w") as f:
        f.write(RELAY)
    record = os.path.join(jobs, "sent.bin")
    printer = 'sh -c "cat >%s/t.$$ && mv %s/t.$$ %s/done.$$"' % (jobs, jobs, jobs)
    env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    for name in ("TMUX", "STY", "XTERM_LOCALE"):
        env.pop(name, None)
    command = ["xterm", "-geometry", "%dx%d" % (COLS, ROWS), "-xrm", "XTerm*printerCommand: " + printer,
               "-xrm", "XTerm*printAttributes: 2", "-e", sys.executable, relay, nvman, record, jobs] + args
    try:
        subprocess.run(command, env=env, cwd=data, timeout=PATIENCE, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        pass
    sent, printed = b"", None
    if os.path.exists(record):
        with open(record, "rb") as f:
            sent = f.read()
    done = [j for j in os.listdir(jobs) if j.startswith("done.")]
    if done:
        with open(os.path.join(jobs, done[0]), "rb") as f:
            printed = f.read()
    shutil.rmtree(jobs, ignore_errors=True)
    shutil.rmtree(data, ignore_errors=True)
    return sent, printed


def frame_repeats(sent):
    """REP sequences in what nvman sent after its questions (in its frames)."""
    first_frame = sent.find(b"\x1b[2J")
    return len(re.findall(rb"\x1b\[[0-9]+b", sent[first_frame:])) if first_frame >= 0 else 0


def start_xvfb(work):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def run_xterm(display, profile_dir, frames, locale, work):
    """The prints of the screen after each frame, as lists of lines."""
    jobs = tempfile.mkdtemp(dir=work)
    feeder = os.path.join(work, "feeder.py")
    with open(feeder, "w") as f:
        f.write(FEEDER)
    printer = 'sh -c "cat >%s/t.$$ && mv %s/t.$$ %s/done.$$"' % (jobs, jobs, jobs)
    env = dict(os.environ, DISPLAY=display, LANG=locale, LC_ALL=locale)
    env.pop("XTERM_LOCALE", None)
    command = ["xterm", "-geometry", "%dx%d" % (COLS, ROWS), "-xrm", "XTerm*printerCommand: " + printer,
               "-xrm", "XTerm*printAttributes: 2",
               "-e", sys.executable, feeder, profile_dir, jobs, str(frames)]
    if locale == "C":
        command[1:1] = ["+u8", "-xrm", "XTerm*locale: false"]
    try:
        subprocess.run(command, env=env, cwd=work, timeout=PATIENCE, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        pass
    prints = []
    for n in range(frames):
        path = os.path.join(jobs, "frame.%02d" % n)
        if not os.path.exists(path):
            break
        with open(path, "rb") as f:
            prints.append(f.read())
    shutil.rmtree(jobs, ignore_errors=True)
    return prints


def cells_of(printed, locale):
    """A print as rows of cells (character, foreground, background, other SGR
    parameters); a blank's foreground is left out: nothing shows it."""
    text = printed.decode("utf-8" if locale != "C" else "latin-1", errors="replace")
    rows, row = [], []
    fg, bg, other = 39, 49, ()
    i = 0
    while i < len(text):
        if text.startswith("\x1b#5", i):
            i += 3
            continue
        m = re.match(r"\x1b\[([0-9;]*)m", text[i:])
        if m:
            fg, bg, flags = 39, 49, []
            for p in (int(v) for v in m.group(1).split(";") if v):
                if 30 <= p <= 37 or 90 <= p <= 97 or p == 39:
                    fg = p
                elif 40 <= p <= 47 or 100 <= p <= 107 or p == 49:
                    bg = p
                elif p != 0:
                    flags.append(p)
            other = tuple(flags)
            i += m.end()
            continue
        c = text[i]
        i += 1
        if c == "\r":
            continue
        if c == "\n":
            rows.append(row)
            row = []
            continue
        row.append((c, None if c == " " else fg, bg, other))
    rows.append(row)
    blank = (" ", None, 49, ())
    return [(r + [blank] * COLS)[:COLS] for r in (rows + [[]] * ROWS)[:ROWS]]


def text_of(printed, locale):
    """The characters of a print, colours left out, a line a row."""
    data = re.sub(rb"\x1b(\[[0-9;]*m|#5)", b"", printed)
    text = data.decode("utf-8" if locale != "C" else "latin-1", errors="replace")
    return [line.rstrip() for line in text.replace("\r", "").split("\n")[:ROWS]]


def single_line(ch):
    """The single line xterm draws for a box character of the VT100 set."""
    name = unicodedata.name(ch, "")
    if not name.startswith("BOX DRAWINGS "):
        return "▒" if name.endswith(" SHADE") else ch
    arms = box_arms(name, 2)
    for cp in range(0x2500, 0x2580):
        c = chr(cp)
        n = unicodedata.name(c, "")
        if n.startswith("BOX DRAWINGS LIGHT ") and "DASH" not in n and "ARC" not in n and box_arms(n, 3) == arms:
            return c
    return ch


def box_arms(name, skip):
    """The directions a box character's name gives it, past its first words."""
    arms = set()
    for w in name.split()[skip:]:
        if w == "HORIZONTAL":
            arms |= {"LEFT", "RIGHT"}
        elif w == "VERTICAL":
            arms |= {"UP", "DOWN"}
        elif w in ("UP", "DOWN", "LEFT", "RIGHT"):
            arms.add(w)
    return arms


def golden_text(path, charset):
    """The picture's text as the terminal shows it: a character in the colour
    of its background (a shadow) as a blank."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    text = []
    for r in range(ROWS):
        attrs = lines[ROWS + 1 + r]
        line = lines[r].ljust(COLS)
        shown = ""
        for c in range(COLS):
            a = int(attrs[2 * c:2 * c + 2], 16)
            ch = " " if (a & 15) == (a >> 4) else line[c]
            shown += single_line(ch) if charset == "vt100" else ch
        text.append(shown.rstrip())
    return text


def main():
    streams = sys.argv[1]
    with open(os.path.join(streams, "frames.txt")) as f:
        frames = [(int(n), name, path) for n, name, path in (line.split(" ", 2) for line in f.read().splitlines())]
    work = tempfile.mkdtemp(prefix="nvman-xterm.")
    passed = failed = 0

    def result(ok, what, detail=""):
        nonlocal passed, failed
        if ok:
            passed += 1
            print("  ok    " + what)
        else:
            failed += 1
            print("  FAIL  " + what)
            for line in detail.splitlines()[:12]:
                print("          " + line)

    xvfb, display = start_xvfb(work)
    try:
        for rep, plain, locale in PAIRS:
            with_rep = run_xterm(display, os.path.join(streams, rep), len(frames), locale, work)
            without = run_xterm(display, os.path.join(streams, plain), len(frames), locale, work)
            label = "%s against %s, xterm under LANG=%s" % (rep, plain, locale)
            complete = len(with_rep) == len(frames) and len(without) == len(frames)
            result(complete, "%s: a print of every frame" % label,
                   "%d and %d prints of %d frames" % (len(with_rep), len(without), len(frames)))
            if not complete:
                continue
            differing = [frames[i][1] for i in range(len(frames))
                         if cells_of(with_rep[i], locale) != cells_of(without[i], locale)]
            detail = ""
            if differing:
                i = [f[1] for f in frames].index(differing[0])
                a, b = cells_of(with_rep[i], locale), cells_of(without[i], locale)
                detail = "\n".join("at %d,%d: %r for %r" % (r + 1, c + 1, a[r][c], b[r][c])
                                   for r in range(ROWS) for c in range(COLS) if a[r][c] != b[r][c])
            result(not differing, "%s: the same characters and colours with REP (%d frames)" % (label, len(frames)),
                   "frames that differ: %s\n%s" % (", ".join(differing), detail))
            if locale != "C":
                charset = "vt100" if plain.startswith("vt100") else "utf8"
                wrong = []
                for i, (number, name, path) in enumerate(frames):
                    if name == "every_code":
                        continue
                    want, got = golden_text(path, charset), text_of(without[i], locale)
                    if want != got:
                        rows = [r for r in range(ROWS) if r >= len(got) or want[r] != got[r]]
                        wrong.append("%s, row %d: %r\n   for %r" % (name, rows[0] + 1, got[rows[0]] if rows[0] < len(got) else "", want[rows[0]]))
                result(not wrong, "%s: xterm shows the golden pictures' text" % plain, "\n".join(wrong))
        if len(sys.argv) > 2:
            asked, asked_print = run_nvman(display, sys.argv[2], [], work)
            plain, plain_print = run_nvman(display, sys.argv[2], ["--no-rep"], work)
            result(b"\x1b[6n" in asked and frame_repeats(asked) > 0,
                   "nvman in xterm: asks, finds REP and uses it (%d REP in its frame)" % frame_repeats(asked),
                   repr(asked[:300]))
            result(frame_repeats(plain) == 0, "nvman --no-rep in xterm: no REP")
            same = asked_print is not None and plain_print is not None and \
                cells_of(asked_print, "C.UTF-8") == cells_of(plain_print, "C.UTF-8")
            result(same, "nvman in xterm: its first frame shows as with --no-rep",
                   "prints: %s, %s" % (asked_print is not None, plain_print is not None))
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
