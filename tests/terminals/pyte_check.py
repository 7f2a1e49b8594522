#!/usr/bin/env python3
"""The screen writer's byte streams (from dump_streams) rendered by pyte, an
independent VT emulator: after every frame the emulator must show the golden
picture's characters and colours, as each charset draws them.

Usage: pyte_check.py STREAMS_DIR [PROFILE...]   (default: every profile
without REP; pyte has no REP). Prints a line per profile and a closing
"N passed, N failed" line; exits 1 when a check failed.

What a charset must show is stated here on its own terms, not taken from the
program: UTF-8 the picture itself; raw CP437 the picture's CP437 bytes (by
Python's cp437 codec); the VT100 set the picture's box lines as the single
lines of the same shape (derived from the Unicode names), the shades as the
checkerboard, the letters the locale's codeset has as themselves (by Python's
codec), anything else as printable ASCII or a glyph of the line-drawing set;
ASCII printable ASCII only, lines as + - = |.
"""
import os
import sys
import unicodedata

import pyte
from pyte import charsets

ROWS, COLS = 25, 80
ANSI = [0, 4, 2, 6, 1, 5, 3, 7]  # PC colour number to ANSI

# The VT100 line-drawing set as pyte draws it (5Fh to 7Eh).
DEC_GLYPHS = {charsets.VT100_MAP[c] for c in range(0x5F, 0x7F)}
DEC_SIGNS = {"°", "±", "≤", "≥", "π", "£", "·", "◆"}


def directions(ch):
    """The arms of a box-drawing character (up, down, left, right), or None."""
    name = unicodedata.name(ch, "")
    if not name.startswith("BOX DRAWINGS "):
        return None
    words = name[len("BOX DRAWINGS "):].split()
    arms = set()
    for w in words:
        if w == "HORIZONTAL":
            arms |= {"left", "right"}
        elif w == "VERTICAL":
            arms |= {"up", "down"}
        elif w in ("UP", "DOWN", "LEFT", "RIGHT"):
            arms.add(w.lower())
    return frozenset(arms)


SINGLE = {}
for cp in range(0x2500, 0x2580):
    c = chr(cp)
    name = unicodedata.name(c, "")
    if name.startswith("BOX DRAWINGS LIGHT ") and "DASH" not in name and "ARC" not in name:
        SINGLE.setdefault(directions(c), c)


def is_shade(ch):
    return unicodedata.name(ch, "").endswith(" SHADE")


class ColourScreen(pyte.Screen):
    """pyte's screen with the SGR parameters read exactly: 16 colours, bold
    and blink kept apart (pyte folds bright colours into bold and drops blink).
    A cell's colours go in its fg and bg fields as "fg/bold" and "bg/blink"."""

    def __init__(self, *args):
        super().__init__(*args)
        self.pen = {"fg": -1, "bg": -1, "bold": 0, "blink": 0}
        self._apply()

    def _apply(self):
        p = self.pen
        self.cursor.attrs = self.cursor.attrs._replace(
            fg="%d/%d" % (p["fg"], p["bold"]), bg="%d/%d" % (p["bg"], p["blink"]))

    def select_graphic_rendition(self, *attrs, **kwargs):
        p = self.pen
        for a in attrs or (0,):
            if a == 0:
                p.update(fg=-1, bg=-1, bold=0, blink=0)
            elif a == 1:
                p["bold"] = 1
            elif a == 22:
                p["bold"] = 0
            elif a == 5:
                p["blink"] = 1
            elif a == 25:
                p["blink"] = 0
            elif 30 <= a <= 37:
                p["fg"] = a - 30
            elif 90 <= a <= 97:
                p["fg"] = a - 90 + 8
            elif 40 <= a <= 47:
                p["bg"] = a - 40
            elif 100 <= a <= 107:
                p["bg"] = a - 100 + 8
            else:
                raise ValueError("unexpected SGR parameter %d" % a)
        self._apply()


def read_picture(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    text = [lines[r].ljust(COLS)[:COLS] for r in range(ROWS)]
    attrs = [[int(lines[ROWS + 1 + r][2 * c:2 * c + 2], 16) for c in range(COLS)] for r in range(ROWS)]
    return text, attrs


def read_codes(path):
    with open(path) as f:
        rows = f.read().split("\n")
    return [[int(rows[r][2 * c:2 * c + 2], 16) for c in range(COLS)] for r in range(ROWS)]


class Profile:
    def __init__(self, directory):
        with open(os.path.join(directory, "profile.txt")) as f:
            fields = dict(item.split("=", 1) for item in f.read().split())
        self.charset = fields["charset"]
        self.codec = fields["codec"]
        self.colours = int(fields["colours"])
        self.repeat = fields["repeat"] == "1"


def expected_ok(profile, want, code, got):
    """Whether got may show the picture's character want (CP437 code, when known)."""
    if want == " " or code == 0x00:
        return got == " "
    if profile.charset == "utf8":
        return got == want
    if profile.charset.startswith("cp437"):
        try:
            byte = ord(got).to_bytes(1, "big")
        except OverflowError:
            return False
        if code is None:
            code = want.encode("cp437")[0]
        if code < 0x20 or code == 0x7F:
            return 0x20 <= byte[0] < 0x7F or byte[0] >= 0xA0  # a stand-in
        if profile.charset == "cp437-no-c1" and 0x80 <= code <= 0x9F:
            return 0x20 < byte[0] < 0x7F
        return byte[0] == code
    if 0x21 <= ord(want) <= 0x7E and (code is None or code == ord(want)):
        return got == want
    arms = directions(want)
    if profile.charset == "ascii":
        if arms is not None:
            return got in "+-=|"
        if is_shade(want):
            return got in ":#"
        return 0x20 < ord(got) < 0x7F or (want == "\u00a0" and got == " ")
    # The VT100 set.
    if arms is not None:
        return got == SINGLE.get(arms)
    if is_shade(want):
        return got == "▒"
    if ord(want) >= 0xA0 and encodable(want, profile.codec):
        return got == want
    return (0x20 < ord(got) < 0x7F) or got in DEC_GLYPHS or (want == "\u00a0" and got == " ")


def encodable(ch, codec):
    try:
        ch.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def codeset_map(codec):
    """pyte's G0 for a terminal in that codeset: ASCII, and the codeset's
    letters in the upper half (nothing for 80h to 9Fh)."""
    return "".join(chr(b) if b < 0x80 else bytes([b]).decode(codec, errors="replace") if b >= 0xA0 else "\ufffd"
                   for b in range(256))


def colours_ok(profile, attr, blank, cell):
    fg_pc, bg_pc = attr & 15, attr >> 4
    fg_want, bg_want = ANSI[fg_pc & 7] + (fg_pc & 8), ANSI[bg_pc & 7] + (bg_pc & 8)
    fg, bold = (int(v) for v in cell.fg.split("/"))
    bg, blink = (int(v) for v in cell.bg.split("/"))
    if profile.colours == 8:
        if fg > 7 or bg > 7:
            return False
        fg = -1 if fg < 0 else fg + 8 * bold
        bg = -1 if bg < 0 else bg + 8 * blink
    elif bold or blink:
        return False
    return bg == bg_want and (blank or fg == fg_want)


def check_profile(streams, name, frames, codes):
    directory = os.path.join(streams, name)
    profile = Profile(directory)
    screen = ColourScreen(COLS, ROWS)
    stream = pyte.ByteStream(screen)
    if profile.charset != "utf8":
        stream.select_other_charset("@")  # 8-bit: pyte reads the designations and shifts only here
        screen.g0_charset = codeset_map("latin-1" if profile.charset.startswith("cp437") else profile.codec)
    faults = []
    checked = 0
    for number, frame, picture in frames:
        if profile.charset == "cp437" and frame == "every_code":
            break  # raw CP437 for a CP437 terminal: pyte, like any 8-bit VT one, takes 80h-9Fh as controls
        with open(os.path.join(directory, "%02d.bin" % number), "rb") as f:
            data = f.read()
        if profile.charset in ("vt100", "ascii", "cp437-no-c1") and any(0x80 <= b <= 0x9F for b in data):
            faults.append("%s: a byte of 80h to 9Fh" % frame)
        if profile.charset == "ascii" and any(b >= 0x80 or b in (0x0E, 0x0F) for b in data):
            faults.append("%s: a byte above ASCII or a shift" % frame)
        if b"\x1b[" in data and any(seq.endswith(b"b") for seq in data.split(b"\x1b[")[1:] if seq[:1].isdigit()):
            faults.append("%s: REP sent to pyte" % frame)
        stream.feed(data)
        checked += 1
        text, attrs = read_picture(picture)
        frame_codes = codes if frame == "every_code" else None
        wrong = 0
        for r in range(ROWS):
            for c in range(COLS):
                want = text[r][c]
                attr = attrs[r][c]
                code = frame_codes[r][c] if frame_codes else None
                cell = screen.buffer[r][c]
                got = cell.data
                invisible = (attr & 15) == (attr >> 4)
                blank = want == " " or invisible or code == 0
                ok_char = (invisible and got == " ") or expected_ok(profile, want, code, got)
                if not ok_char or not colours_ok(profile, attr, blank, cell):
                    wrong += 1
                    if wrong <= 5:
                        faults.append("%s: at %d,%d: %r (%s %s) for %r in %02X" % (
                            frame, r + 1, c + 1, got, cell.fg, cell.bg, want, attr))
        if wrong > 5:
            faults.append("%s: %d cells wrong in all" % (frame, wrong))
    with open(os.path.join(directory, "end.bin"), "rb") as f:
        stream.feed(f.read())
    if screen.charset != 0:
        faults.append("the give-back leaves the line-drawing set shifted out")
    return faults, checked


def main():
    streams = sys.argv[1]
    with open(os.path.join(streams, "frames.txt")) as f:
        frames = [(int(n), name, path) for n, name, path in (line.split(" ", 2) for line in f.read().splitlines())]
    codes = read_codes(os.path.join(streams, "every_code.codes"))
    names = sys.argv[2:] or sorted(
        d for d in os.listdir(streams)
        if os.path.isdir(os.path.join(streams, d)) and not Profile(os.path.join(streams, d)).repeat)
    passed = failed = 0
    for name in names:
        faults, checked = check_profile(streams, name, frames, codes)
        if faults:
            failed += 1
            print("  FAIL  %s" % name)
            for line in faults[:20]:
                print("          " + line)
        else:
            passed += 1
            print("  ok    %s: %d frames as the golden pictures" % (name, checked))
    print()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
