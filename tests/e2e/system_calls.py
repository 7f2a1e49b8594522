#!/usr/bin/python3
"""The system calls of nvman, traced by strace on a pseudo-terminal of 80 x 25.

Each case runs a session (the first screen, keys, the end) in a scratch
directory and checks what the trace shows: each signal's handler set once and
never reset, no system call per key but the read of the keys and the poll,
each file looked up once for each use, no locale file read for a locale whose
name says its codeset, and an ordinary Save with one flush of the new file and
one of the directory, its backup a hard link.

Usage: system_calls.py NVMAN
"""
import os
import pty
import re
import select
import shutil
import signal
import struct
import sys
import tempfile
import fcntl
import termios
import time

FILES = {
    "QUICKCFG.DAT": b"\0" * 1421,
    "NVM.CFG": b" 3 \r\n",
    "norva.ctl": b"LOGPATH C:\\LOG\r\nDUPPATH C:\\DUP\r\n",
}
QUIT = b"E\x1b[B\r"  # Save/Quit, Down to Quit, Enter
SAVE = b"E\r"  # Save/Quit, Enter: Save


def read_for(fd, seconds):
    """What the program sends within seconds of silence; None once it has ended."""
    out = b""
    while True:
        ready, _, _ = select.select([fd], [], [], seconds)
        if not ready:
            return out
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return None
        if not chunk:
            return None
        out += chunk


def traced_session(nvman, steps, rescue):
    """Runs nvman under strace in a scratch directory with the data files and
    sends each step's keys once the program is quiet; returns the trace's
    lines and the directory's path (removed by the caller)."""
    data = tempfile.mkdtemp(prefix="nvman-trace-")
    for name, body in FILES.items():
        with open(os.path.join(data, name), "wb") as f:
            f.write(body)
    trace = os.path.join(rescue, "trace")
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(data)
        env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LANG": "C.UTF-8", "TMPDIR": rescue}
        os.execve(STRACE, [STRACE, "-f", "-qq", "-y", "-o", trace, nvman], env)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    read_for(master, 1.0)
    for keys in steps:
        # Written in pieces the terminal takes at once.
        for at in range(0, len(keys), 1024):
            os.write(master, keys[at:at + 1024])
        if read_for(master, 0.5) is None:
            break
    deadline = time.time() + 10
    while read_for(master, 0.2) is not None and time.time() < deadline:
        pass
    if time.time() >= deadline:
        os.kill(pid, signal.SIGKILL)  # it did not end: the check of its status says so
    _, status = os.waitpid(pid, 0)
    os.close(master)
    with open(trace, encoding="utf-8", errors="replace") as f:
        lines = [re.sub(r"^\d+ +", "", line.rstrip("\n")) for line in f]
    os.remove(trace)
    return lines, data, status


def calls(lines, name):
    return [line for line in lines if line.startswith(name + "(")]


failures = []


def check(what, ok, detail):
    print(("  ok    " if ok else "  FAIL  ") + what + ("" if ok else ": " + detail))
    if not ok:
        failures.append(what)


# The signals that end the program: the lock's handler (which removes the
# lock file) is set first, then the terminal's, which hands the signal on to it.
ENDING = {"SIGHUP", "SIGINT", "SIGQUIT", "SIGTERM", "SIGPIPE", "SIGALRM", "SIGUSR1", "SIGUSR2", "SIGXCPU",
          "SIGVTALRM", "SIGPROF"}


def signal_handlers(lines):
    """Each signal's action set at most once (SIGXFSZ: by main and by the
    terminal, to be ignored; an ending signal: by the lock and by the
    terminal), looked at without setting only for SIGTSTP, never put back to
    the default."""
    per_signal = {}
    for line in calls(lines, "rt_sigaction"):
        sig = line[len("rt_sigaction("):].split(",")[0]
        per_signal.setdefault(sig, []).append(line)
    twice = {s: len(v) for s, v in per_signal.items() if len(v) > (2 if s == "SIGXFSZ" or s in ENDING else 1)}
    check("no signal's action is set or asked for twice", not twice, str(twice))
    queried = [s for s, v in per_signal.items() for line in v if ", NULL, {" in line and s != "SIGTSTP"]
    check("no action is asked for without being set (but SIGTSTP's)", not queried, str(queried))
    reset = [line for line in calls(lines, "rt_sigaction") if re.match(r"rt_sigaction\(\w+, \{sa_handler=SIG_DFL", line)]
    check("no handler is put back to the default", not reset, "\n".join(reset[:3]))


def key_path(lines, keys):
    masks = calls(lines, "rt_sigprocmask")
    check("the signal mask is set twice in the whole run (taken over, given back)", len(masks) <= 2,
          "%d calls" % len(masks))
    signal_fds = [line.rsplit("= ", 1)[1].split("<")[0] for line in calls(lines, "signalfd4")]
    reads = [line for line in calls(lines, "read") for fd in signal_fds if line.startswith("read(%s<" % fd)]
    check("the signal descriptor is read only when a poll finds it readable", len(reads) <= 1,
          "%d reads" % len(reads))
    check("%d keys cost fewer system calls than keys" % keys, len(lines) < keys, "%d calls" % len(lines))


LOOKUPS = ("newfstatat(", "statx(", "lstat(", "stat(", "openat(", "readlinkat(")


def file_lookups(lines, data):
    before = []
    for line in lines:
        if line.startswith("ioctl(") and "TIOCGWINSZ" in line:
            break  # the terminal is taken over: start-up is done
        before.append(line)
    nvm = [line for line in before if line.startswith(LOOKUPS) and '"NVM.CFG"' in line]
    check("NVM.CFG is looked up twice at start-up (whether it is there, then its read)",
          len([line for line in nvm if not line.startswith("openat(")]) <= 2, "\n".join(nvm))
    listings = [line for line in calls(before, "getdents64") if line.startswith("getdents64(%d<%s>" % (0, data)) or
                ("<%s>" % data) in line.split(",")[0]]
    check("the data directory is not listed at start-up", not listings, "\n".join(listings))
    locale = [line for line in before if "/usr/lib/locale" in line or "locale.alias" in line]
    check("no locale file is read where LANG names its codeset", not locale, "\n".join(locale[:3]))


def save(lines, data):
    syncs = calls(lines, "fsync") + calls(lines, "fdatasync")
    check("an ordinary Save flushes twice (the new file, the directory)", len(syncs) == 2, "\n".join(syncs))
    check("the first flush is the new file's, the second the directory's",
          len(syncs) == 2 and ".nvman-" in syncs[0] and ("<%s>" % data) in syncs[1], "\n".join(syncs))
    links = [line for line in calls(lines, "linkat") if re.match(r'linkat\([^,]*, "norva.ctl", [^,]*, "\.norva\.ctl\.bak', line)]
    renamed = [line for line in calls(lines, "renameat") + calls(lines, "renameat2") if '"norva.ctl.bak"' in line]
    check("the backup is a hard link of the old file, renamed into place", len(links) == 1 and len(renamed) == 1,
          "\n".join(calls(lines, "linkat") + renamed))


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    nvman = os.path.abspath(sys.argv[1])
    rescue = tempfile.mkdtemp(prefix="nvman-trace-rescue-")
    made = []
    try:
        print("start, then Quit")
        lines, data, status = traced_session(nvman, [QUIT], rescue)
        made.append(data)
        check("nvman ends with status 0", status == 0, "wait status %d" % status)
        signal_handlers(lines)
        file_lookups(lines, os.path.realpath(data))

        keys = 3000
        print("start, %d keys in the settings menu, then Quit" % keys)
        flood = b"".join(b"\x1b[B" if (i // 10) % 2 == 0 else b"\x1b[A" for i in range(keys))
        lines, data, status = traced_session(nvman, [b"N", flood, b"\x1b", QUIT], rescue)
        made.append(data)
        check("nvman ends with status 0", status == 0, "wait status %d" % status)
        key_path(lines, keys)

        print("start, then Save")
        lines, data, status = traced_session(nvman, [SAVE], rescue)
        made.append(data)
        check("nvman ends with status 0", status == 0, "wait status %d" % status)
        save(lines, os.path.realpath(data))
    finally:
        for d in made + [rescue]:
            shutil.rmtree(d, ignore_errors=True)
    return 1 if failures else 0


STRACE = shutil.which("strace") or "/usr/bin/strace"

if __name__ == "__main__":
    if not os.path.exists(STRACE):
        print("strace is missing (tools/deps.sh tests installs it)", file=sys.stderr)
        sys.exit(1)
    sys.exit(main())
