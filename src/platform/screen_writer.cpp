#include "platform/screen_writer.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <iterator>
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

// The decimal digits of n (n >= 0).
std::size_t Digits(int n) {
  std::size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), n);
  out.append(digits, result.ptr);
}

// CSI n final, with n left out where it is 1 (the default of every sequence used here).
std::size_t CsiSize(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }

void AppendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

// Appends unit n times, by doubling what is there: a row of one character
// costs a few copies, not one append per cell.
void AppendRepeated(std::string& out, std::string_view unit, int n) {
  if (n <= 0 || unit.empty()) return;
  if (unit.size() == 1) {
    out.append(static_cast<std::size_t>(n), unit[0]);
    return;
  }
  const std::size_t total = unit.size() * static_cast<std::size_t>(n);
  out.resize(out.size() + total);
  char* const start = out.data() + out.size() - total;
  std::copy(unit.begin(), unit.end(), start);
  for (std::size_t done = unit.size(); done < total; done *= 2) {
    std::copy_n(start, std::min(done, total - done), start + done);
  }
}

// One way of moving the cursor along one axis: CSI count final where final
// is set, else unit sent count times; nothing where count is 0.
struct Step {
  char final = 0;
  std::string_view unit;
  int count = 0;

  std::size_t Size() const {
    if (count == 0) return 0;
    return final != 0 ? CsiSize(count) : unit.size() * static_cast<std::size_t>(count);
  }
  void AppendTo(std::string& out) const {
    if (count == 0) return;
    if (final != 0) {
      AppendCsi(out, count, final);
    } else {
      AppendRepeated(out, unit, count);
    }
  }
};

Step Csi(int count, char final) { return Step{final, {}, count}; }
Step Bytes(std::string_view unit, int count) { return Step{0, unit, count}; }

// The parameters of one SGR sequence: at most a reset, bold, blink, a
// foreground and a background.
struct SgrParams {
  std::array<int, 5> values{};
  std::size_t count = 0;

  void Add(int value) { values[count++] = value; }
  // CSI p;...;p m, nothing where there is no parameter.
  std::size_t Size() const {
    if (count == 0) return 0;
    std::size_t size = 3 + (count - 1);
    for (std::size_t i = 0; i < count; ++i) size += Digits(values[i]);
    return size;
  }
  void AppendTo(std::string& out) const {
    if (count == 0) return;
    out += "\x1b[";
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out += ';';
      AppendNumber(out, values[i]);
    }
    out += 'm';
  }
};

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
  shown_.reset();
  cleared_ = false;
  pen_ = Pen{};
  cursor_ = Pos{};
}

const Glyph& ScreenWriter::GlyphOf(const Cell& cell) const { return (*glyphs_)[IsBlank(cell) ? 0x20 : cell.ch]; }

bool ScreenWriter::Shows(int index, const Cell& cell) const {
  if (!shown_) return false;
  const Cell& shown = (*shown_)[index];
  const bool blank = IsBlank(cell);
  if (blank != IsBlank(shown)) return false;
  if (!blank && shown.ch != cell.ch) {
    // Two codes drawn alike (a double line and a single one in the VT100 set) show the same.
    const Glyph &was = GlyphOf(shown), &is = GlyphOf(cell);
    if (was.bytes() != is.bytes() || was.shift != is.shift) return false;
  }
  if ((shown.attr >> 4) != (cell.attr >> 4)) return false;
  // A blank shows only its background.
  return blank || (shown.attr & 15) == (cell.attr & 15);
}

bool ScreenWriter::LooksLike(Cell cell, Cell first) const {
  if (cell == first) return true;
  const bool blank = IsBlank(first);
  if (IsBlank(cell) != blank || (cell.attr >> 4) != (first.attr >> 4)) return false;
  if (blank) return true;  // a blank shows only its background
  if ((cell.attr & 15) != (first.attr & 15)) return false;
  if (cell.ch == first.ch) return true;
  // The same bytes in another shift are another glyph: in the VT100 set 'q'
  // and the single line are both q.
  const Glyph &is = GlyphOf(cell), &was = GlyphOf(first);
  return is.bytes() == was.bytes() && is.shift == was.shift;
}

void ScreenWriter::Measure(Frame& frame, int row) const {
  // From the right: the run that starts at a cell is its right neighbour's
  // and one more where the two look alike, else the cell alone. Looking
  // alike is having the same blankness, background and (for other than a
  // blank) foreground and glyph (bytes and shift), so a cell that looks like its
  // neighbour looks like every cell of the neighbour's run.
  const int first = (row - 1) * kCols;
  const Cell* const cells = frame.page.data();
  int run = 1;
  frame.same[first + kCols - 1] = 1;
  Cell right = cells[first + kCols - 1];
  for (int index = first + kCols - 2; index >= first; --index) {
    const Cell cell = cells[index];
    const bool alike = cell == right || LooksLike(right, cell);  // the same cell again is the common case
    run = alike ? run + 1 : 1;
    frame.same[index] = static_cast<std::uint8_t>(run);
    right = cell;
  }
}

int ScreenWriter::SameCells(const Frame& frame, int row, int col, int end) const {
  const int index = (row - 1) * kCols + (col - 1);
  return shortcuts_ ? std::min<int>(frame.same[index], end - col) : ScanSameCells(frame, index, end - col);
}

int ScreenWriter::ScanSameCells(const Frame& frame, int index, int most) const {
  int n = 1;
  while (n < most && LooksLike(frame.page[index + n], frame.page[index])) ++n;
  return n;
}

bool ScreenWriter::InForce(const Pen& pen, int fg, int bg) const {
  if (profile_.colours == ColourDepth::Sixteen) return (fg < 0 || pen.fg == fg) && pen.bg == bg;
  // Eight colours: the bright half of the palette as bold and blink.
  const bool fgInForce = fg < 0 || (pen.bold == (fg >= 8 ? 1 : 0) && pen.fg == (fg & 7));
  return fgInForce && pen.blink == (bg >= 8 ? 1 : 0) && pen.bg == (bg & 7);
}

void ScreenWriter::Sgr(std::string& out, Pen& pen, int fg, int bg) const {
  if (!InForce(pen, fg, bg)) ChangeColours(out, pen, fg, bg);
}

void ScreenWriter::ChangeColours(std::string& out, Pen& pen, int fg, int bg) const {
  if (profile_.colours == ColourDepth::Sixteen) {
    SgrParams params;
    if (fg >= 0 && pen.fg != fg) {
      params.Add(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]);
      pen.fg = fg;
    }
    if (pen.bg != bg) {
      params.Add(bg < 8 ? 40 + kAnsi[bg] : 100 + kAnsi[bg - 8]);
      pen.bg = bg;
    }
    params.AppendTo(out);
    return;
  }

  // Eight colours: the bright half of the palette as bold and blink.
  auto changes = [&](Pen& p, SgrParams& params) {
    if (fg >= 0) {
      const int bold = fg >= 8 ? 1 : 0;
      if (p.bold != bold) params.Add(bold ? 1 : 22);
      if (p.fg != (fg & 7)) params.Add(30 + kAnsi[fg & 7]);
      p.bold = bold;
      p.fg = fg & 7;
    }
    const int blink = bg >= 8 ? 1 : 0;
    if (p.blink != blink) params.Add(blink ? 5 : 25);
    if (p.bg != (bg & 7)) params.Add(40 + kAnsi[bg & 7]);
    p.blink = blink;
    p.bg = bg & 7;
  };
  Pen stepwise = pen;
  SgrParams stepParams;
  changes(stepwise, stepParams);
  Pen reset{-1, -1, 0, 0, pen.shift};  // SGR 0 leaves the shift as it is
  SgrParams resetParams;
  resetParams.Add(0);
  changes(reset, resetParams);
  if (resetParams.Size() < stepParams.Size()) {
    pen = reset;
    resetParams.AppendTo(out);
  } else {
    pen = stepwise;
    stepParams.AppendTo(out);
  }
}

void ScreenWriter::Lead(std::string& out, Pen& pen, const Cell& cell) const {
  Sgr(out, pen, IsBlank(cell) ? -1 : cell.attr & 15, cell.attr >> 4);
  const Shift shift = GlyphOf(cell).shift;
  if (shift == Shift::Lines && pen.shift != 1) {
    out += kShiftOut;
    pen.shift = 1;
  } else if (shift == Shift::Text && pen.shift != 0) {
    out += kShiftIn;
    pen.shift = 0;
  }
}

// The shortest move found: an absolute one (CUP), or a vertical step then
// at most two horizontal ones (a carriage return and a step right).
struct ScreenWriter::MovePlan {
  bool absolute = true;
  int row = 0, col = 0;  // of the absolute move
  Step vertical, horizontal, further;
  std::size_t size = 0;

  void AppendTo(std::string& out) const {
    if (absolute) {
      out += "\x1b[";
      if (row != 1 || col != 1) {
        AppendNumber(out, row);
        if (col != 1) {
          out += ';';
          AppendNumber(out, col);
        }
      }
      out += 'H';
      return;
    }
    vertical.AppendTo(out);
    horizontal.AppendTo(out);
    further.AppendTo(out);
  }
};

ScreenWriter::MovePlan ScreenWriter::PlanMove(Pos from, int row, int col) const {
  MovePlan best;
  best.row = row;
  best.col = col;
  best.size = 3 + (row != 1 || col != 1 ? Digits(row) + (col != 1 ? 1 + Digits(col) : 0) : 0);
  if (from.row == 0) return best;

  // Each candidate below replaces the one before only where it is shorter.
  Step vertical;
  const int dr = row - from.row;
  if (dr > 0) {
    vertical = Csi(dr, 'B');
    // The output is not post-processed: LF only moves down.
    if (Bytes("\n", dr).Size() < vertical.Size()) vertical = Bytes("\n", dr);
  } else if (dr < 0) {
    vertical = Csi(-dr, 'A');
    if (profile_.extendedMoves && Bytes("\x1bM", -dr).Size() < vertical.Size()) vertical = Bytes("\x1bM", -dr);
  }

  Step horizontal = Bytes("\r", 1), further = col > 1 ? Csi(col - 1, 'C') : Step{};
  if (profile_.extendedMoves && Csi(col, 'G').Size() < horizontal.Size() + further.Size()) {
    horizontal = Csi(col, 'G');
    further = Step{};
  }
  if (from.col != 0) {
    const int dc = col - from.col;
    Step relative;
    if (dc > 0) {
      relative = Csi(dc, 'C');
    } else if (dc < 0) {
      relative = Csi(-dc, 'D');
      if (Bytes("\b", -dc).Size() < relative.Size()) relative = Bytes("\b", -dc);
    }
    if (relative.Size() <= horizontal.Size() + further.Size()) {
      horizontal = relative;
      further = Step{};
    }
  }
  const std::size_t size = vertical.Size() + horizontal.Size() + further.Size();
  if (size < best.size) {
    best.absolute = false;
    best.vertical = vertical;
    best.horizontal = horizontal;
    best.further = further;
    best.size = size;
  }
  return best;
}

void ScreenWriter::CellBytes(std::string& out, const Frame& frame, int row, int from, int to, Pen& pen) const {
  for (int col = from; col < to;) {
    const Cell& cell = frame.page[(row - 1) * kCols + (col - 1)];
    const int n = SameCells(frame, row, col, to);
    Lead(out, pen, cell);
    const std::string_view glyph = GlyphOf(cell).bytes();
    out += glyph;
    // REP repeats the character just written, in the colours and the shift in force.
    if (n > 1 && profile_.repeat && CsiSize(n - 1) < glyph.size() * static_cast<std::size_t>(n - 1)) {
      AppendCsi(out, n - 1, 'b');
    } else {
      AppendRepeated(out, glyph, n - 1);
    }
    col += n;
  }
}

void ScreenWriter::Written(int row, int to) {
  // Autowrap is off: behind the last column the terminal's cursor stays put,
  // or stands one further on a wider terminal; either way it is not known.
  cursor_ = Pos{row, to > kCols ? 0 : to};
}

// Puts the cursor on (row, col), by a move or by writing the cells on the way
// over again when that is shorter; thenWrite: the cell there is written next.
void ScreenWriter::GoTo(std::string& out, const Frame& frame, int row, int col, bool thenWrite) {
  if (cursor_.row == row && cursor_.col == col) return;
  const MovePlan move = PlanMove(cursor_, row, col);
  if (cursor_.row == row && cursor_.col != 0 && cursor_.col < col && col - cursor_.col <= kMaxBridge) {
    Pen moved = pen_, bridged = pen_;
    std::string bridge;
    CellBytes(bridge, frame, row, cursor_.col, col, bridged);
    const Pen afterBridge = bridged;
    std::size_t moveCost = move.size;
    std::size_t bridgeCost = bridge.size();
    if (thenWrite) {
      const Cell& next = frame.page[(row - 1) * kCols + (col - 1)];
      std::string lead;
      Lead(lead, moved, next);
      moveCost += lead.size();
      lead.clear();
      Lead(lead, bridged, next);
      bridgeCost += lead.size();
    }
    if (bridgeCost < moveCost) {
      out += bridge;
      pen_ = afterBridge;
      Written(row, col);
      return;
    }
  }
  move.AppendTo(out);
  cursor_ = Pos{row, col};
}

void ScreenWriter::WriteRun(std::string& out, const Frame& frame, int row, int start, int end, Pos next) {
  int col = start;
  while (col < end) {
    const Cell& cell = frame.page[(row - 1) * kCols + (col - 1)];
    int n = SameCells(frame, row, col, end);
    if (profile_.eraseChars && IsBlank(cell) && n >= 3) {
      // A stretch of blanks on one background may be erased instead of written.
      const Pos target = col + n < end ? Pos{row, col + n} : next;
      const Pos afterWrite{row, col + n > kCols ? 0 : col + n};
      auto moveCost = [&](Pos from) {
        if (from.row == target.row && from.col == target.col) return std::size_t{0};
        return PlanMove(from, target.row, target.col).size;
      };
      Pen writtenPen = pen_, erasedPen = pen_;
      std::string written;
      CellBytes(written, frame, row, col, col + n, writtenPen);
      std::string erase;
      Sgr(erase, erasedPen, -1, cell.attr >> 4);
      AppendCsi(erase, n, 'X');
      if (erase.size() + moveCost(Pos{row, col}) < written.size() + moveCost(afterWrite)) {
        out += erase;
        pen_ = erasedPen;
        cursor_ = Pos{row, col};  // ECH leaves the cursor where it is
        col += n;
        if (col < end) GoTo(out, frame, row, col, true);
        continue;
      }
      // Written, then: the whole stretch where it repeats (the bytes just
      // weighed), else one blank, and the rest is weighed again from the
      // next column.
      if (profile_.repeat) {
        out += written;
        pen_ = writtenPen;
        col += n;
        Written(row, col);
        continue;
      }
      n = 1;
    }
    CellBytes(out, frame, row, col, col + n, pen_);
    col += n;
    Written(row, col);
  }
}

std::string ScreenWriter::Draw(const Frame& frame, const std::vector<Run>& runs, int cursorRow, int cursorCol,
                               std::vector<Drawn>& drawn, const std::string* first) {
  std::string out;
  out.reserve(kDrawReserve);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    const Pos next = i + 1 < runs.size() ? Pos{runs[i + 1].row, runs[i + 1].start} : Pos{cursorRow, cursorCol};
    Drawn& noted = drawn[static_cast<std::size_t>(run.id)];
    if (first != nullptr && shortcuts_ && noted.noted && noted.pen == pen_ && noted.cursor == cursor_ &&
        noted.next == next) {
      out.append(*first, noted.offset, noted.size);
      pen_ = noted.penAfter;
      cursor_ = noted.cursorAfter;
      continue;
    }
    const Pen pen = pen_;
    const Pos cursor = cursor_;
    const std::size_t offset = out.size();
    GoTo(out, frame, run.row, run.start, true);
    WriteRun(out, frame, run.row, run.start, run.end, next);
    if (first == nullptr) noted = Drawn{true, pen, cursor, next, offset, out.size() - offset, pen_, cursor_};
  }
  GoTo(out, frame, cursorRow, cursorCol, false);

  // Leave the colours of the cell under the cursor in force, so that typing
  // there (the line editor) costs one byte a character; but only when that
  // is cheap next to what was sent anyway.
  const Cell& under = frame.page[(cursorRow - 1) * kCols + (cursorCol - 1)];
  Pen parked = pen_;
  std::string park;
  Sgr(park, parked, under.attr & 15, under.attr >> 4);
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
    shown_.reset();
    cleared_ = true;
  }

  // The runs of cells that differ from what the terminal shows; where it
  // shows nothing known, every row is one. Only the rows drawn on (and the
  // cursor's, where the cursor may be brought by writing cells over again)
  // are measured into runs of cells that look alike.
  Frame frame{page, {}};
  std::vector<Run> runs;
  for (int row = 1; row <= kRows; ++row) {
    const std::size_t before = runs.size();
    if (!shown_ && shortcuts_) {
      runs.push_back({row, 1, kCols + 1, static_cast<int>(runs.size())});
    } else {
      int col = 1;
      while (col <= kCols) {
        const int index = (row - 1) * kCols + (col - 1);
        if (Shows(index, page[index])) {
          ++col;
          continue;
        }
        int end = col + 1;
        while (end <= kCols && !Shows(index + (end - col), page[index + (end - col)])) ++end;
        runs.push_back({row, col, end, static_cast<int>(runs.size())});
        col = end;
      }
    }
    if (shortcuts_ && (runs.size() > before || row == cursorRow)) Measure(frame, row);
  }

  // Top to bottom, or with the cursor's row last or first, whichever is
  // shortest: a bar moving up ends where the cursor stays. The other orders
  // draw most runs as the first did, and take those bytes over.
  ScreenWriter best = *this;
  std::vector<Drawn> noted(runs.size());
  std::string drawn = best.Draw(frame, runs, cursorRow, cursorCol, noted, nullptr);
  auto onCursorRow = [cursorRow](const Run& run) { return run.row == cursorRow; };
  const auto cursorRuns = std::count_if(runs.begin(), runs.end(), onCursorRow);
  if (cursorRuns > 0 && cursorRuns < static_cast<std::ptrdiff_t>(runs.size())) {
    const std::string topDown = drawn;
    for (bool last : {true, false}) {
      std::vector<Run> order = runs;
      std::stable_partition(order.begin(), order.end(), [&](const Run& run) { return onCursorRow(run) != last; });
      ScreenWriter trial = *this;
      std::string bytes = trial.Draw(frame, order, cursorRow, cursorCol, noted, &topDown);
      if (bytes.size() < drawn.size()) {
        best = trial;  // trivially copyable: a move would copy all the same
        drawn = std::move(bytes);
      }
    }
  }
  *this = best;
  out += drawn;
  // Every cell that differed was written, so the terminal shows the page
  // (cells drawn alike as they were need not be told apart).
  shown_ = page;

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
