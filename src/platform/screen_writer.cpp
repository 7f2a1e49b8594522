#include "platform/screen_writer.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/cp437.h"

namespace nv {
namespace {

constexpr int kMaxBridge = 8;  // a move never costs more than this many plain cells

// PC colour numbers (blue is 1, red 4) to ANSI ones (red is 1, blue 4).
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Stand-ins for the CP437 codes that are control bytes when sent raw: a
// printable CP437 character that looks as much like the glyph as one can.
constexpr std::array<std::uint8_t, 32> kRawStandIn = {
    ' ',  'o',  'o',  '*',  '*',  '*',  '*',  0xF9,  // blank, faces, suits, bullet
    0xDB, 'o',  0xDB, 'o',  'o',  '*',  '*',  '*',   // inverse bullet, circles, signs, notes, sun
    '>',  '<',  0xB3, '!',  'P',  'S',  0xDC, 0xB3,  // triangles, arrows, pilcrow, section, bar
    '^',  'v',  '>',  '<',  0xC0, '-',  '^',  'v',   // arrows, right angle, triangles
};

// Stand-ins for 80h to 9Fh, where the terminal may take them as 8-bit
// controls (9Bh is CSI): the letters without their accents.
constexpr char kC1StandIn[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPf";

std::array<std::string, 256> MakeRawTable(bool c1StandIns) {
  std::array<std::string, 256> t;
  for (int i = 0; i < 256; ++i) {
    std::uint8_t b = static_cast<std::uint8_t>(i);
    if (i < 32) b = kRawStandIn[i];
    if (i == 0x7F) b = '^';  // the house
    if (c1StandIns && i >= 0x80 && i <= 0x9F) b = static_cast<std::uint8_t>(kC1StandIn[i - 0x80]);
    t[i] = std::string(1, static_cast<char>(b));
  }
  return t;
}

const std::array<std::string, 256>& RawTable(bool c1StandIns) {
  static const std::array<std::string, 256> raw = MakeRawTable(false);
  static const std::array<std::string, 256> noC1 = MakeRawTable(true);
  return c1StandIns ? noC1 : raw;
}

// A cell that shows nothing but its background: a blank, or a character in
// the colour of its background (the shadow of a box over the hatching). It is
// drawn as a blank: fewer bytes, and no terminal can make it readable by
// adjusting indistinguishable colours.
bool IsBlank(const Cell& cell) { return cell.ch == 0x20 || cell.ch == 0x00 || (cell.attr & 15) == (cell.attr >> 4); }

std::string_view CellGlyph(const Cell& cell, Charset charset) {
  return IsBlank(cell) ? std::string_view(" ") : GlyphBytes(cell.ch, charset);
}

std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

std::string Repeat(std::string_view unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

void Keep(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

TerminalProfile ProfileForTerm(std::string_view termName, bool insideTmux) {
  std::string term(termName);
  for (char& c : term) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  // Terminals of the DOS and BBS world: they show CP437 bytes as the PC did,
  // know 8 colours with bold and blink, and the moves of ANSI.SYS.
  const bool bbs = term == "ansi" || term == "ansi-mono" || StartsWith(term, "ansi-bbs") ||
                   StartsWith(term, "ansi.sys") || StartsWith(term, "ansisys") || StartsWith(term, "nansi") ||
                   StartsWith(term, "pcansi") || StartsWith(term, "scoansi") || StartsWith(term, "syncterm");
  const bool linux = term == "linux" || StartsWith(term, "linux-");
  const bool linux16 = linux && term.find("16color") != std::string::npos;
  const bool dec = StartsWith(term, "vt1") || StartsWith(term, "vt2");
  const bool otherConsole = StartsWith(term, "cons") || term == "sun";

  TerminalProfile p;
  if (bbs) p.charset = Charset::Cp437;
  if (bbs || (linux && !linux16) || dec || otherConsole) p.colours = ColourDepth::Eight;
  if (linux) {
    p.cursorStyle = CursorStyle::LinuxConsole;
  } else if (bbs || dec || otherConsole) {
    p.cursorStyle = CursorStyle::None;
  }
  if (bbs || StartsWith(term, "vt1")) p.extendedMoves = false;
  if (bbs || StartsWith(term, "vt1") || (StartsWith(term, "screen") && !insideTmux)) p.eraseChars = false;
  p.keypadApplication = insideTmux;
  return p;
}

CursorLook LookOfShape(CursorShape shape) {
  // Bit 5 of the start line turns the PC cursor off; so does a start below the end.
  if ((shape.start & 0x20) != 0 || shape.start > shape.end) return CursorLook::Hidden;
  // Two scan lines (6-7, 11-12) are the underline; the insert shapes (4-7,
  // 9-12) and anything taller are a block.
  return shape.end - shape.start + 1 >= 3 ? CursorLook::Block : CursorLook::Underline;
}

std::string_view GlyphBytes(std::uint8_t ch, Charset charset) {
  if (charset == Charset::Utf8) return Cp437ToUtf8(ch);
  return RawTable(charset == Charset::Cp437NoC1)[ch];
}

ScreenWriter::ScreenWriter(TerminalProfile profile) : profile_(profile) {}

std::string ScreenWriter::Begin() {
  Invalidate();
  visible_ = 1;
  // The cursor keys in application mode (ESC O A), as curses programs set them.
  std::string out = "\x1b[?1049h\x1b[?7l\x1b[?25h\x1b[?1h";
  if (profile_.keypadApplication) out += "\x1b=";
  return out;
}

std::string ScreenWriter::EndBytes() const {
  std::string out = "\x1b[0m";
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

bool ScreenWriter::Shows(int index, const Cell& cell) const {
  if (!known_[index]) return false;
  const Cell& shown = shown_[index];
  const bool blank = IsBlank(cell);
  if (blank != IsBlank(shown)) return false;
  if (!blank && shown.ch != cell.ch) return false;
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
  Pen reset{-1, -1, 0, 0};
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

std::string ScreenWriter::SgrFor(Pen& pen, const Cell& cell) const {
  return Sgr(pen, IsBlank(cell) ? -1 : cell.attr & 15, cell.attr >> 4);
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

std::size_t ScreenWriter::BridgeCost(const Page& page, int row, int from, int to, Pen& pen) const {
  std::size_t cost = 0;
  for (int col = from; col < to; ++col) {
    const Cell& cell = page[(row - 1) * kCols + (col - 1)];
    cost += SgrFor(pen, cell).size() + CellGlyph(cell, profile_.charset).size();
  }
  return cost;
}

void ScreenWriter::Put(std::string& out, const Page& page, int row, int col) {
  const int index = (row - 1) * kCols + (col - 1);
  const Cell& cell = page[index];
  out += SgrFor(pen_, cell);
  out += CellGlyph(cell, profile_.charset);
  shown_[index] = cell;
  known_.set(index);
  // Autowrap is off: behind the last column the terminal's cursor stays put,
  // or stands one further on a wider terminal; either way it is not known.
  cursor_ = Pos{row, col == kCols ? 0 : col + 1};
}

// Puts the cursor on (row, col), by a move or by writing the cells on the way
// over again when that is shorter; thenWrite: the cell there is written next.
void ScreenWriter::GoTo(std::string& out, const Page& page, int row, int col, bool thenWrite) {
  if (cursor_.row == row && cursor_.col == col) return;
  std::string move = Move(cursor_, row, col);
  if (cursor_.row == row && cursor_.col != 0 && cursor_.col < col && col - cursor_.col <= kMaxBridge) {
    Pen moved = pen_, bridged = pen_;
    std::size_t moveCost = move.size();
    std::size_t bridgeCost = BridgeCost(page, row, cursor_.col, col, bridged);
    if (thenWrite) {
      const Cell& next = page[(row - 1) * kCols + (col - 1)];
      moveCost += SgrFor(moved, next).size();
      bridgeCost += SgrFor(bridged, next).size();
    }
    if (bridgeCost < moveCost) {
      for (int c = cursor_.col; c < col; ++c) Put(out, page, row, c);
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
    if (profile_.eraseChars && IsBlank(cell)) {
      // A stretch of blanks on one background may be erased instead of written.
      int n = 1;
      while (col + n < end && IsBlank(page[index + n]) && (page[index + n].attr >> 4) == (cell.attr >> 4)) ++n;
      if (n >= 3) {
        const Pos target = col + n < end ? Pos{row, col + n} : next;
        const Pos afterWrite{row, col + n > kCols ? 0 : col + n};
        const std::string erase = Csi(n, 'X');
        auto moveCost = [&](Pos from) {
          if (from.row == target.row && from.col == target.col) return std::size_t{0};
          return Move(from, target.row, target.col).size();
        };
        const std::size_t writeCost = static_cast<std::size_t>(n) + moveCost(afterWrite);
        const std::size_t eraseCost = erase.size() + moveCost(Pos{row, col});
        if (eraseCost < writeCost) {
          out += Sgr(pen_, -1, cell.attr >> 4);
          out += erase;
          for (int i = 0; i < n; ++i) {
            shown_[index + i] = page[index + i];
            known_.set(index + i);
          }
          cursor_ = Pos{row, col};
          col += n;
          if (col < end) GoTo(out, page, row, col, true);
          continue;
        }
      }
    }
    Put(out, page, row, col);
    ++col;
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
  const std::string park = Sgr(parked, under.attr & 15, under.attr >> 4);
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
    out += "\x1b[0m\x1b[2J";
    pen_ = Pen{-1, -1, 0, 0};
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
        best = std::move(trial);
        drawn = std::move(bytes);
      }
    }
  }
  *this = std::move(best);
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
