#include "platform/screen_writer.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace nv {
namespace {

constexpr int kMaxBridge = 8;  // a move never costs more than this many plain cells

// PC colour numbers (blue is 1, red 4) to ANSI ones (red is 1, blue 4).
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The line-drawing set (G1) in and out of force.
constexpr char kShiftOut = '\x0e';
constexpr char kShiftIn = '\x0f';

// A cell that shows nothing but its background: a blank, or a character in
// the colour of its background (the shadow of a box over the hatching). It is
// drawn as a blank: fewer bytes, and no terminal can make it readable by
// adjusting indistinguishable colours.
bool IsBlank(const Cell& cell) { return cell.ch == 0x20 || cell.ch == 0x00 || (cell.attr & 15) == (cell.attr >> 4); }

std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

// Built by doubling what is there, in room made at once: a row of one
// character costs a few copies, not one append per cell.
std::string Repeat(std::string_view unit, int n) {
  std::string s;
  if (n <= 0 || unit.empty()) return s;
  const std::size_t total = unit.size() * static_cast<std::size_t>(n);
  s.reserve(total);
  s.append(unit);
  while (s.size() < total) s.append(s, 0, std::min(s.size(), total - s.size()));
  return s;
}

void Keep(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// ASCII letters in lower case: TERM is compared without the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// ---- TERM -----------------------------------------------------------------

// What a TERM value (in lower case) names.
struct TermKind {
  bool bbs = false;           // the DOS and BBS world's ANSI terminals
  bool linux = false;         // the Linux console
  bool dec = false;           // VT100, VT220 and their like
  bool otherConsole = false;  // the BSD and Sun consoles
  bool screen = false;        // GNU screen, or tmux under screen's names
  bool mayRepeat = false;     // REP may be there: the terminal is asked
  bool mlterm = false;
  bool alacritty = false;
  bool known = false;
};

// VT320 to VT525 (vt320, vt420-w, vt525): three digits; VT52 is another family.
bool LaterDec(std::string_view term) {
  auto digit = [&](std::size_t i) { return i < term.size() && term[i] >= '0' && term[i] <= '9'; };
  return StartsWith(term, "vt") && digit(2) && digit(3) && digit(4) && term[2] >= '3' && term[2] <= '5';
}

TermKind Classify(std::string_view termName) {
  const std::string term = Lower(termName);
  auto any = [&](std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes) {
      if (StartsWith(term, p)) return true;
    }
    return false;
  };
  // Bare names, and the names that begin with name-.
  auto family = [&](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
      if (term == n || StartsWith(term, std::string(n) + "-")) return true;
    }
    return false;
  };

  TermKind k;
  k.bbs = term == "ansi" || term == "ansi-mono" ||
          any({"ansi-bbs", "ansi.sys", "ansisys", "nansi", "pcansi", "scoansi", "syncterm"});
  k.linux = family({"linux"});
  k.dec = any({"vt1", "vt2"});
  k.otherConsole = any({"cons"}) || term == "sun";
  k.screen = any({"screen"});
  k.mlterm = family({"mlterm"});
  k.alacritty = family({"alacritty"});
  const bool xtermLike = k.screen || family({"st", "stterm", "vte", "gnome", "mlterm"}) ||
                         any({"xterm", "tmux", "rxvt", "putty", "konsole", "alacritty", "kitty", "foot",
                              "wezterm", "iterm", "contour", "mintty", "cygwin", "eterm", "kterm", "nsterm",
                              "ghostty", "ms-terminal"}) ||
                         LaterDec(term);
  k.known = k.bbs || k.linux || k.dec || k.otherConsole || xtermLike;
  // Every xterm-like name may stand for a terminal that repeats, or for one
  // that does not (ssh and mosh pass TERM on unchanged): it is asked.
  k.mayRepeat = xtermLike && !k.screen;
  return k;
}

}  // namespace

TerminalProfile ProfileForTerm(std::string_view termName, bool insideTmux) {
  const TermKind k = Classify(termName);
  TerminalProfile p;
  if (!k.known) {
    // A plain ANSI terminal: what ANSI.SYS and every VT100 descendant has.
    p.colours = ColourDepth::Eight;
    p.cursorStyle = CursorStyle::None;
    p.extendedMoves = false;
    p.eraseChars = false;
    return p;
  }
  const std::string term = Lower(termName);
  const bool linux16 = k.linux && term.find("16color") != std::string::npos;
  const bool vt1 = StartsWith(term, "vt1");

  // Terminals of the DOS and BBS world: they show CP437 bytes as the PC did,
  // know 8 colours with bold and blink, and the moves of ANSI.SYS.
  if (k.bbs) p.charset = Charset::Cp437;
  if (k.bbs || (k.linux && !linux16) || k.dec || k.otherConsole) p.colours = ColourDepth::Eight;
  if (k.linux) {
    p.cursorStyle = CursorStyle::LinuxConsole;
  } else if (k.bbs || k.dec || k.otherConsole) {
    p.cursorStyle = CursorStyle::None;
  }
  if (k.bbs || vt1) p.extendedMoves = false;
  if (k.bbs || vt1 || (k.screen && !insideTmux)) p.eraseChars = false;
  p.repeat = k.mayRepeat && !insideTmux;
  p.keypadApplication = insideTmux;
  p.lineFeedIsEnter = k.alacritty;
  return p;
}

bool IsKnownTerm(std::string_view term) { return Classify(term).known; }

std::string TermProblem(const char* term) {
  std::string what;
  if (term == nullptr) {
    what = "TERM is not set";
  } else if (*term == '\0') {
    what = "TERM is empty";
  } else if (std::string_view(term) == "dumb") {
    what = "TERM is dumb, a terminal that cannot place the cursor";
  } else {
    return "";
  }
  return what + "; nvman draws a full screen: set TERM to the name of the terminal (such as xterm-256color, "
                "linux or vt220), or use --print, which needs none";
}

TerminalProfile ChooseProfile(const TerminalFacts& facts, const TerminalChoices& choices) {
  TerminalProfile p = ProfileForTerm(facts.term, facts.insideTmux);
  const bool cp437Terminal = p.charset == Charset::Cp437;
  CharsetChoice chosen = ChooseCharset(facts.codeset, cp437Terminal, choices.charset);
  if (!choices.charset && !cp437Terminal && facts.answers.decodesUtf8) {
    if (*facts.answers.decodesUtf8) {
      chosen = {Charset::Utf8, Codeset::Ascii};
    } else if (chosen.charset == Charset::Utf8) {
      // The terminal's own codeset is not known: its letters are not used.
      chosen = {Charset::Vt100, Codeset::Ascii};
    }
  }
  // mlterm shows the line-drawing set as junk outside Latin-1 and Latin-9.
  if (!choices.charset && Classify(facts.term).mlterm && chosen.charset == Charset::Vt100 &&
      chosen.letters != Codeset::Latin1 && chosen.letters != Codeset::Latin9) {
    chosen = {Charset::Ascii, Codeset::Ascii};
  }
  p.charset = chosen.charset;
  p.letters = chosen.letters;
  const bool answered = facts.answers.repeats.value_or(false) && facts.answers.repeatsIn == p.charset;
  switch (choices.repeat) {
    case RepeatChoice::Always:
      p.repeat = true;
      break;
    case RepeatChoice::Never:
      p.repeat = false;
      break;
    case RepeatChoice::Ask:
      p.repeat = p.repeat && answered && !facts.insideTmux && !facts.insideScreen;
      break;
  }
  return p;
}

CursorLook LookOfShape(CursorShape shape) {
  // Bit 5 of the start line turns the PC cursor off; so does a start below the end.
  if ((shape.start & 0x20) != 0 || shape.start > shape.end) return CursorLook::Hidden;
  // Two scan lines (6-7, 11-12) are the underline; the insert shapes (4-7,
  // 9-12) and anything taller are a block.
  return shape.end - shape.start + 1 >= 3 ? CursorLook::Block : CursorLook::Underline;
}

ScreenWriter::ScreenWriter(TerminalProfile profile)
    : profile_(profile), glyphs_(&GlyphsFor(profile.charset, profile.letters)) {}

std::string ScreenWriter::Begin() {
  Invalidate();
  visible_ = 1;
  // The cursor keys in application mode (ESC O A), as curses programs set them.
  std::string out = "\x1b[?1049h\x1b[?7l\x1b[?25h\x1b[?1h";
  if (profile_.keypadApplication) out += "\x1b=";
  // G1 only: G0 may hold a codeset of the terminal's own (the Linux
  // console's user map), which the letters rely on.
  if (profile_.charset == Charset::Vt100) out += "\x1b)0";
  return out;
}

std::string ScreenWriter::Retarget(const TerminalProfile& profile) {
  const bool designate = profile.charset == Charset::Vt100 && profile_.charset != Charset::Vt100;
  std::string out;
  if (profile.keypadApplication != profile_.keypadApplication) out += profile.keypadApplication ? "\x1b=" : "\x1b>";
  if (designate) out += "\x1b)0";
  profile_ = profile;
  glyphs_ = &GlyphsFor(profile.charset, profile.letters);
  Invalidate();
  return out;
}

std::string ScreenWriter::EndBytes() const {
  // SI first: it acts even inside a sequence left unfinished.
  std::string out = PlainTextBytes() + "\x1b[0m";
  if (lookChanged_) {
    if (profile_.cursorStyle == CursorStyle::Decscusr) out += "\x1b[0 q";
    if (profile_.cursorStyle == CursorStyle::LinuxConsole) out += "\x1b[?0c";
  }
  // Cleared first for terminals without an alternate screen, which would keep the last picture.
  out += "\x1b[?25h\x1b[2J\x1b[H\x1b[?7h\x1b[?1l";
  if (profile_.keypadApplication) out += "\x1b>";
  out += "\x1b[?1049l";
  return out;
}

std::string ScreenWriter::PlainTextBytes() const {
  return profile_.charset == Charset::Vt100 ? std::string(1, kShiftIn) : std::string();
}

std::string ScreenWriter::End() {
  std::string out = EndBytes();
  Invalidate();
  visible_ = -1;
  look_ = -1;
  lookChanged_ = false;
  return out;
}

void ScreenWriter::Invalidate() {
  known_.reset();
  cleared_ = false;
  pen_ = Pen{};
  cursor_ = Pos{};
}

const Glyph& ScreenWriter::GlyphOf(const Cell& cell) const { return (*glyphs_)[IsBlank(cell) ? 0x20 : cell.ch]; }

bool ScreenWriter::Shows(int index, const Cell& cell) const {
  if (!known_[index]) return false;
  const Cell& shown = shown_[index];
  const bool blank = IsBlank(cell);
  if (blank != IsBlank(shown)) return false;
  if (!blank && shown.ch != cell.ch) {
    // Two codes drawn alike (a double line and a single one in the VT100 set) show the same.
    const Glyph &was = GlyphOf(shown), &is = GlyphOf(cell);
    if (was.bytes != is.bytes || was.shift != is.shift) return false;
  }
  if ((shown.attr >> 4) != (cell.attr >> 4)) return false;
  // A blank shows only its background.
  return blank || (shown.attr & 15) == (cell.attr & 15);
}

std::string ScreenWriter::Sgr(Pen& pen, int fg, int bg) const {
  auto build = [](const std::vector<int>& params) {
    if (params.empty()) return std::string();
    std::string s = "\x1b[";
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (i > 0) s += ';';
      s += std::to_string(params[i]);
    }
    return s + 'm';
  };

  if (profile_.colours == ColourDepth::Sixteen) {
    std::vector<int> params;
    if (fg >= 0 && pen.fg != fg) {
      params.push_back(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]);
      pen.fg = fg;
    }
    if (pen.bg != bg) {
      params.push_back(bg < 8 ? 40 + kAnsi[bg] : 100 + kAnsi[bg - 8]);
      pen.bg = bg;
    }
    return build(params);
  }

  // Eight colours: the bright half of the palette as bold and blink.
  auto changes = [&](Pen& p, std::vector<int>& params) {
    if (fg >= 0) {
      const int bold = fg >= 8 ? 1 : 0;
      if (p.bold != bold) params.push_back(bold ? 1 : 22);
      if (p.fg != (fg & 7)) params.push_back(30 + kAnsi[fg & 7]);
      p.bold = bold;
      p.fg = fg & 7;
    }
    const int blink = bg >= 8 ? 1 : 0;
    if (p.blink != blink) params.push_back(blink ? 5 : 25);
    if (p.bg != (bg & 7)) params.push_back(40 + kAnsi[bg & 7]);
    p.blink = blink;
    p.bg = bg & 7;
  };
  Pen stepwise = pen;
  std::vector<int> stepParams;
  changes(stepwise, stepParams);
  Pen reset{-1, -1, 0, 0, pen.shift};  // SGR 0 leaves the shift as it is
  std::vector<int> resetParams = {0};
  changes(reset, resetParams);
  std::string a = build(stepParams), b = build(resetParams);
  if (b.size() < a.size()) {
    pen = reset;
    return b;
  }
  pen = stepwise;
  return a;
}

std::string ScreenWriter::Lead(Pen& pen, const Cell& cell) const {
  std::string out = Sgr(pen, IsBlank(cell) ? -1 : cell.attr & 15, cell.attr >> 4);
  const Shift shift = GlyphOf(cell).shift;
  if (shift == Shift::Lines && pen.shift != 1) {
    out += kShiftOut;
    pen.shift = 1;
  } else if (shift == Shift::Text && pen.shift != 0) {
    out += kShiftIn;
    pen.shift = 0;
  }
  return out;
}

std::string ScreenWriter::Move(Pos from, int row, int col) const {
  std::string best = "\x1b[";
  if (row != 1 || col != 1) {
    best += std::to_string(row);
    if (col != 1) best += ';' + std::to_string(col);
  }
  best += 'H';
  if (from.row == 0) return best;

  std::string vertical;
  const int dr = row - from.row;
  if (dr > 0) {
    vertical = Csi(dr, 'B');
    Keep(vertical, std::string(dr, '\n'));  // the output is not post-processed: LF only moves down
  } else if (dr < 0) {
    vertical = Csi(-dr, 'A');
    if (profile_.extendedMoves) Keep(vertical, Repeat("\x1bM", -dr));
  }

  std::string horizontal = "\r";
  if (col > 1) horizontal += Csi(col - 1, 'C');
  if (profile_.extendedMoves) Keep(horizontal, Csi(col, 'G'));
  if (from.col != 0) {
    const int dc = col - from.col;
    std::string relative;
    if (dc > 0) {
      relative = Csi(dc, 'C');
    } else if (dc < 0) {
      relative = Csi(-dc, 'D');
      Keep(relative, std::string(-dc, '\b'));
    }
    if (relative.size() <= horizontal.size()) horizontal = relative;
  }
  Keep(best, vertical + horizontal);
  return best;
}

int ScreenWriter::SameCells(const Page& page, int row, int col, int end) const {
  const int index = (row - 1) * kCols + (col - 1);
  const Cell& first = page[index];
  const bool blank = IsBlank(first);
  const Glyph& glyph = GlyphOf(first);
  int n = 1;
  for (; col + n < end; ++n) {
    const Cell& cell = page[index + n];
    if (cell == first) continue;  // the common case, at the least cost
    if (IsBlank(cell) != blank || (cell.attr >> 4) != (first.attr >> 4)) break;
    if (blank) continue;  // a blank shows only its background
    if ((cell.attr & 15) != (first.attr & 15)) break;
    if (cell.ch != first.ch && GlyphOf(cell).bytes != glyph.bytes) break;
  }
  return n;
}

std::string ScreenWriter::CellBytes(const Page& page, int row, int from, int to, Pen& pen) const {
  std::string out;
  for (int col = from; col < to;) {
    const Cell& cell = page[(row - 1) * kCols + (col - 1)];
    const int n = SameCells(page, row, col, to);
    out += Lead(pen, cell);
    const std::string& glyph = GlyphOf(cell).bytes;
    out += glyph;
    // REP repeats the character just written, in the colours and the shift in force.
    const std::string repeat = n > 1 && profile_.repeat ? Csi(n - 1, 'b') : std::string();
    if (!repeat.empty() && repeat.size() < glyph.size() * static_cast<std::size_t>(n - 1)) {
      out += repeat;
    } else {
      out += Repeat(glyph, n - 1);
    }
    col += n;
  }
  return out;
}

void ScreenWriter::Written(const Page& page, int row, int from, int to) {
  for (int col = from; col < to; ++col) {
    const int index = (row - 1) * kCols + (col - 1);
    shown_[index] = page[index];
    known_.set(index);
  }
  // Autowrap is off: behind the last column the terminal's cursor stays put,
  // or stands one further on a wider terminal; either way it is not known.
  cursor_ = Pos{row, to > kCols ? 0 : to};
}

// Puts the cursor on (row, col), by a move or by writing the cells on the way
// over again when that is shorter; thenWrite: the cell there is written next.
void ScreenWriter::GoTo(std::string& out, const Page& page, int row, int col, bool thenWrite) {
  if (cursor_.row == row && cursor_.col == col) return;
  std::string move = Move(cursor_, row, col);
  if (cursor_.row == row && cursor_.col != 0 && cursor_.col < col && col - cursor_.col <= kMaxBridge) {
    Pen moved = pen_, bridged = pen_;
    const std::string bridge = CellBytes(page, row, cursor_.col, col, bridged);
    const Pen afterBridge = bridged;
    std::size_t moveCost = move.size();
    std::size_t bridgeCost = bridge.size();
    if (thenWrite) {
      const Cell& next = page[(row - 1) * kCols + (col - 1)];
      moveCost += Lead(moved, next).size();
      bridgeCost += Lead(bridged, next).size();
    }
    if (bridgeCost < moveCost) {
      out += bridge;
      pen_ = afterBridge;
      Written(page, row, cursor_.col, col);
      return;
    }
  }
  out += move;
  cursor_ = Pos{row, col};
}

void ScreenWriter::WriteRun(std::string& out, const Page& page, int row, int start, int end, Pos next) {
  int col = start;
  while (col < end) {
    const int index = (row - 1) * kCols + (col - 1);
    const Cell& cell = page[index];
    int n = SameCells(page, row, col, end);
    if (profile_.eraseChars && IsBlank(cell) && n >= 3) {
      // A stretch of blanks on one background may be erased instead of written.
      const Pos target = col + n < end ? Pos{row, col + n} : next;
      const Pos afterWrite{row, col + n > kCols ? 0 : col + n};
      auto moveCost = [&](Pos from) {
        if (from.row == target.row && from.col == target.col) return std::size_t{0};
        return Move(from, target.row, target.col).size();
      };
      Pen written = pen_, erased = pen_;
      const std::size_t writeCost = CellBytes(page, row, col, col + n, written).size() + moveCost(afterWrite);
      const std::string erase = Sgr(erased, -1, cell.attr >> 4) + Csi(n, 'X');
      if (erase.size() + moveCost(Pos{row, col}) < writeCost) {
        out += erase;
        pen_ = erased;
        Written(page, row, col, col + n);
        cursor_ = Pos{row, col};
        col += n;
        if (col < end) GoTo(out, page, row, col, true);
        continue;
      }
      // Written, then: the whole stretch where it repeats, else one blank,
      // and the rest is weighed again from the next column.
      if (!profile_.repeat) n = 1;
    }
    Pen pen = pen_;
    out += CellBytes(page, row, col, col + n, pen);
    pen_ = pen;
    Written(page, row, col, col + n);
    col += n;
  }
}

std::string ScreenWriter::Draw(const Page& page, const std::vector<Run>& runs, int cursorRow, int cursorCol) {
  std::string out;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    const Pos next = i + 1 < runs.size() ? Pos{runs[i + 1].row, runs[i + 1].start} : Pos{cursorRow, cursorCol};
    GoTo(out, page, run.row, run.start, true);
    WriteRun(out, page, run.row, run.start, run.end, next);
  }
  GoTo(out, page, cursorRow, cursorCol, false);

  // Leave the colours of the cell under the cursor in force, so that typing
  // there (the line editor) costs one byte a character; but only when that
  // is cheap next to what was sent anyway.
  const Cell& under = page[(cursorRow - 1) * kCols + (cursorCol - 1)];
  Pen parked = pen_;
  std::string park = Sgr(parked, under.attr & 15, under.attr >> 4);
  if (profile_.charset == Charset::Vt100 && parked.shift != 0) {
    park += kShiftIn;  // typed text is in the terminal's own set
    parked.shift = 0;
  }
  if (!park.empty() && park.size() * 10 <= out.size()) {
    out += park;
    pen_ = parked;
  }
  return out;
}

std::string ScreenWriter::Update(const Page& page, int cursorRow, int cursorCol, CursorShape shape, int bells) {
  std::string out = bells > 0 ? "\a" : "";
  if (!cleared_) {
    // Everything is drawn afresh on a terminal cleared in its own colours, so
    // that a larger terminal is blank beyond the 80 x 25 cells.
    out += "\x1b[0m\x1b[2J" + PlainTextBytes();
    pen_ = Pen{-1, -1, 0, 0, profile_.charset == Charset::Vt100 ? 0 : -1};
    cursor_ = Pos{};
    known_.reset();
    cleared_ = true;
  }

  std::vector<Run> runs;
  for (int row = 1; row <= kRows; ++row) {
    int col = 1;
    while (col <= kCols) {
      const int index = (row - 1) * kCols + (col - 1);
      if (Shows(index, page[index])) {
        ++col;
        continue;
      }
      int end = col + 1;
      while (end <= kCols && !Shows(index + (end - col), page[index + (end - col)])) ++end;
      runs.push_back({row, col, end});
      col = end;
    }
  }

  // Top to bottom, or with the cursor's row last or first, whichever is
  // shortest: a bar moving up ends where the cursor stays.
  ScreenWriter best = *this;
  std::string drawn = best.Draw(page, runs, cursorRow, cursorCol);
  auto onCursorRow = [cursorRow](const Run& run) { return run.row == cursorRow; };
  const auto cursorRuns = std::count_if(runs.begin(), runs.end(), onCursorRow);
  if (cursorRuns > 0 && cursorRuns < static_cast<std::ptrdiff_t>(runs.size())) {
    for (bool last : {true, false}) {
      std::vector<Run> order = runs;
      std::stable_partition(order.begin(), order.end(), [&](const Run& run) { return onCursorRow(run) != last; });
      ScreenWriter trial = *this;
      std::string bytes = trial.Draw(page, order, cursorRow, cursorCol);
      if (bytes.size() < drawn.size()) {
        best = trial;  // trivially copyable: a move would copy all the same
        drawn = std::move(bytes);
      }
    }
  }
  *this = best;
  out += drawn;

  const CursorLook look = LookOfShape(shape);
  if (look == CursorLook::Hidden) {
    if (visible_ != 0) out += "\x1b[?25l";
    visible_ = 0;
  } else {
    if (visible_ != 1) out += "\x1b[?25h";
    visible_ = 1;
    if (look_ != static_cast<int>(look)) {
      const bool block = look == CursorLook::Block;
      if (profile_.cursorStyle == CursorStyle::Decscusr) {
        out += block ? "\x1b[1 q" : "\x1b[3 q";  // blinking, as the PC cursor blinks
      } else if (profile_.cursorStyle == CursorStyle::LinuxConsole) {
        out += block ? "\x1b[?4c" : "\x1b[?2c";  // the console's own half block and underline
      }
      if (profile_.cursorStyle != CursorStyle::None) lookChanged_ = true;
      look_ = static_cast<int>(look);
    }
  }
  return out;
}

}  // namespace nv
