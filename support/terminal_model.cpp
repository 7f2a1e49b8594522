/*
 * Plays the receiving end of a terminal: bytes pass through a state machine that draws into a grid
 * of cells, which is then compared with a page. Feed keeps the parser state and hands finished
 * characters to Print and Put and finished control sequences to Csi, which leaves colours to Sgr.
 * State, pen and cursor outlive a call, so a sequence may be split between two calls at any byte.
 * Faults are collected, not thrown, and parsing goes on; Shows reports them together with the
 * differences in the picture.
 */
#include "support/terminal_model.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "platform/cp437.h"

namespace nv::test {
namespace {

// From PC colour numbers (blue 1, green 2, red 4) to ANSI ones (red 1, green 2, blue 4): bits 0
// and 2 change places, so PC 3, cyan, becomes 6.
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// An omitted number becomes -1, to be told from a 0 that was sent: "1;;31" gives 1, -1, 31.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out;
  int value = -1;
  for (char c : params) {
    if (c == ';') {
      out.push_back(value);
      value = -1;
    } else {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    }
  }
  out.push_back(value);
  return out;
}

// Zero and an omitted number both mean the fallback, so CSI H goes to row 1, column 1, and CSI 0 C
// still moves by one.
int Arg(const std::vector<int>& n, std::size_t i, int fallback) {
  return i < n.size() && n[i] > 0 ? n[i] : fallback;
}

std::string Hex(unsigned value) {
  std::ostringstream s;
  s << std::hex << value;
  return s.str();
}

}  // namespace

// The cells lie row after row, and positions count from 1: with 80 columns, row 2, column 1 is
// cell 80.
TerminalModel::TerminalModel(Charset charset, int rows, int cols, Codeset letters)
    : charset_(charset), letters_(letters), rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

void TerminalModel::Feed(std::string_view bytes) {
  for (unsigned char b : bytes) {
    // In these two charsets 80h to 9Fh are control bytes; in one that is neither of them nor UTF-8
    // they print like any character.
    const bool eightBit = charset_ == Charset::Vt100 || charset_ == Charset::Ascii;
    // Anything but a character, or the REP right behind one, ends what REP may repeat.
    if ((state_ == State::Ground && b < 0x20 && b != 0x1B) || (state_ == State::Escape && b != '[') ||
        (state_ == State::CsiParams && b >= 0x40 && b <= 0x7E && b != 'b')) {
      // ESC, '[' and the parameters leave the flag alone, because they may still turn out to be a
      // REP such as ESC [ 5 b; only the final byte decides.
      afterChar_ = false;
    }
    switch (state_) {
      case State::Utf8:
        // The break, where the other cases continue, lets the byte that broke the sequence be
        // handled below as a fresh one, so an ESC there still starts its sequence.
        if ((b & 0xC0) != 0x80) {
          Error("broken UTF-8 sequence");
          state_ = State::Ground;
          break;
        }
        // Each further byte adds six bits: E2 94 80 goes 2h, 94h, 2500h, and is printed as one
        // cell when the last byte is in.
        utf8Code_ = (utf8Code_ << 6) | (b & 0x3F);
        if (--utf8Left_ == 0) {
          state_ = State::Ground;
          Print(utf8Code_);
        }
        continue;
      case State::Escape:
        if (b == '[') {
          state_ = State::CsiParams;
          params_.clear();
          intermediates_.clear();
        } else if (b == '=' || b == '>') {  // DECKPAM, DECKPNM
          ++sequences_;
          state_ = State::Ground;
          keypadApplication_ = b == '=';
        } else if (b == 'W') {  // EPA: the end of a guarded area
          ++sequences_;
          state_ = State::Ground;
        } else if (b == 'M') {
          ++sequences_;
          state_ = State::Ground;
          // The grid never scrolls, so the fault is noted and the cursor stays on row 1; a line
          // feed on the last row is treated likewise.
          if (row_ == 1) Error("reverse index at the top scrolls");
          row_ = std::max(1, row_ - 1);
        } else if (b == '(' || b == ')') {
          designated_ = static_cast<char>(b);
          state_ = State::Designate;
        } else {
          Error("unknown escape sequence ESC " + std::string(1, static_cast<char>(b)));
          state_ = State::Ground;
        }
        continue;
      case State::Designate:
        ++sequences_;
        state_ = State::Ground;
        // Only G1 may become the line-drawing set, so ESC ( 0 is an error; ASCII may go to either,
        // and for G0 that changes nothing.
        if (b == '0' && designated_ == ')') {
          g1Lines_ = true;
        } else if (b == 'B') {
          if (designated_ == ')') g1Lines_ = false;
        } else {
          Error("unexpected designation ESC " + std::string(1, designated_) + static_cast<char>(b));
        }
        continue;
      case State::CsiParams:
        // Parameters come first, then intermediates, then one final byte that runs the sequence:
        // ESC [ 2 SP q arrives in Csi as "2", " " and 'q'.
        if (b >= 0x30 && b <= 0x3F) {
          if (!intermediates_.empty()) Error("parameter after intermediate");
          params_ += static_cast<char>(b);
        } else if (b >= 0x20 && b <= 0x2F) {
          intermediates_ += static_cast<char>(b);
        } else if (b >= 0x40 && b <= 0x7E) {
          ++sequences_;
          state_ = State::Ground;
          Csi(params_, intermediates_, static_cast<char>(b));
        } else {
          // The sequence is given up and this byte is lost with it, unlike the byte that breaks a
          // UTF-8 sequence.
          Error("byte " + Hex(b) + " inside a control sequence");
          state_ = State::Ground;
        }
        continue;
      case State::Ground:
        break;
    }
    if (b == 0x1B) {
      state_ = State::Escape;
    } else if (b == '\r') {
      col_ = 1;
    } else if (b == '\n') {
      if (row_ == rows_) Error("line feed on the last row scrolls");
      row_ = std::min(rows_, row_ + 1);
    } else if (b == '\b') {
      col_ = std::max(1, col_ - 1);
    } else if (b == '\a') {
      ++bells_;
    } else if ((b == 0x0E || b == 0x0F) && (charset_ == Charset::Vt100 || g1Lines_)) {
      // SO shifts G1 in and SI brings G0 back. Outside Vt100 this holds only while G1 is the
      // line-drawing set; otherwise either byte is reported as a raw control byte.
      shifted_ = b == 0x0E;
    } else if (b < 0x20 || b == 0x7F) {
      Error("raw control byte " + Hex(b));
    } else if (eightBit && b >= 0x80) {
      // From A0h up the byte still takes its cell after the error, so that the text behind it
      // stays in place.
      if (charset_ == Charset::Ascii) Error("byte " + Hex(b) + " above ASCII");
      if (b < 0xA0) {
        // Before the first frame only the questions to the terminal come,
        // whose hatch in UTF-8 holds SPA and PU1: an 8-bit terminal takes
        // them as controls (EPA, ESC W, ends the area SPA starts).
        if (framed_) Error("C1 control byte " + Hex(b));
        continue;
      }
      if (shifted_) Error("letter " + Hex(b) + " sent with the line-drawing set shifted in");
      Print(b);
    } else if (charset_ != Charset::Utf8 || b < 0x80) {
      Print(b);
    } else if ((b & 0xE0) == 0xC0) {
      // A lead byte 110xxxxx brings five bits and announces one more byte, 1110xxxx four bits and
      // two more; longer sequences end in the error below.
      utf8Code_ = b & 0x1F;
      utf8Left_ = 1;
      state_ = State::Utf8;
    } else if ((b & 0xF0) == 0xE0) {
      utf8Code_ = b & 0x0F;
      utf8Left_ = 2;
      state_ = State::Utf8;
    } else {
      Error("unexpected byte " + Hex(b));
    }
  }
}

char32_t TerminalModel::Shown(int row, int col) const {
  const Cell& cell = At(row, col);
  if (cell.lines) {
    // The VT100 line-drawing set, 5Fh to 7Eh.
    static const char32_t kLines[] = U" ◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·";
    // Print sets lines only for 5Fh to 7Eh, which keeps the index within 0..31; 'q', 71h, is entry
    // 18, the horizontal line.
    return kLines[cell.ch - 0x5F];
  }
  if (charset_ == Charset::Vt100 && cell.ch >= 0xA0 && cell.ch <= 0xFF) {
    return CodesetToUnicode(letters_, static_cast<std::uint8_t>(cell.ch));
  }
  return cell.ch;
}

void TerminalModel::Print(char32_t ch) {
  if (charset_ == Charset::Utf8 && ch >= 0x80 && ch < 0xA0) Error("C1 control character " + Hex(ch));
  Cell cell = pen_;
  cell.ch = ch;
  // Outside 5Fh to 7Eh a character keeps its ordinary look even while shifted: 'A' stays a letter.
  cell.lines = shifted_ && g1Lines_ && ch >= 0x5F && ch <= 0x7E;
  Put(cell);
}

void TerminalModel::Put(const Cell& cell) {
  // With autowrap on, a real terminal would wrap at the next character, so the writer must switch
  // mode 7 off first. Here the cursor just stays in the last column, and the next character
  // overwrites this one.
  if (col_ == cols_ && autowrap_) Error("wrote the last column with autowrap on");
  cells_[(row_ - 1) * cols_ + (col_ - 1)] = cell;
  if (col_ < cols_) ++col_;
  lastChar_ = cell;
  afterChar_ = true;
}

void TerminalModel::Csi(std::string_view params, std::string_view intermediates, char final) {
  const bool priv = !params.empty() && params[0] == '?';
  // Numbers gives at least one entry even for empty parameters, so n[0] can be read below without
  // a check; it is -1 when omitted.
  const std::vector<int> n = Numbers(priv ? params.substr(1) : params);
  if (intermediates == " " && final == 'q') {
    // An omitted number counts as 0, so that -1 keeps meaning that no such sequence came.
    cursorStyle_ = std::max(0, n[0]);
    return;
  }
  if (!intermediates.empty()) return Error("unknown intermediate in CSI " + std::string(params) + final);
  if (priv) {
    if (final == 'c') {
      consoleCursor_ = std::max(0, n[0]);
      return;
    }
    if (final == 'n' && n[0] == 6) {  // DECXCPR
      ++queries_;
      // The answer holds the cursor as it is at this byte, such as ESC [ ? 3 ; 10 R, and queues
      // behind earlier ones until TakeAnswers.
      answers_ += "\x1b[?" + std::to_string(row_) + ";" + std::to_string(col_) + "R";
      return;
    }
    if (final != 'h' && final != 'l') return Error("unknown private sequence ?" + std::string(1, final));
    const bool on = final == 'h';
    // One sequence may switch several modes: ?7;25l turns off both autowrap and the cursor.
    for (int mode : n) {
      if (mode == 1049) {
        alternate_ = on;
      } else if (mode == 7) {
        autowrap_ = on;
      } else if (mode == 25) {
        cursorVisible_ = on;
      } else if (mode == 1) {
        cursorKeysApplication_ = on;
      } else {
        Error("unknown private mode " + std::to_string(mode));
      }
    }
    return;
  }
  switch (final) {
    case 'H':
      row_ = std::min(rows_, Arg(n, 0, 1));
      col_ = std::min(cols_, Arg(n, 1, 1));
      return;
    case 'A': row_ = std::max(1, row_ - Arg(n, 0, 1)); return;
    case 'B': row_ = std::min(rows_, row_ + Arg(n, 0, 1)); return;
    case 'C': col_ = std::min(cols_, col_ + Arg(n, 0, 1)); return;
    case 'D': col_ = std::max(1, col_ - Arg(n, 0, 1)); return;
    case 'G': col_ = std::min(cols_, Arg(n, 0, 1)); return;
    case 'X': {
      Cell blank = pen_;
      blank.ch = U' ';
      // Erasing stops at the end of the row and leaves the cursor alone: a count of 10 at column
      // 78 of 80 blanks 3 cells.
      const int count = std::min(Arg(n, 0, 1), cols_ - col_ + 1);
      for (int i = 0; i < count; ++i) cells_[(row_ - 1) * cols_ + (col_ - 1) + i] = blank;
      return;
    }
    case 'J': {
      if (n[0] != 2) return Error("only ED 2 is expected");
      // Clearing starts a frame: the count of its repeats begins anew, and C1 bytes are errors
      // from here on. The cells take the pen's colours, and the cursor does not move.
      repeatsSinceClear_ = 0;
      framed_ = true;
      Cell blank = pen_;
      blank.ch = U' ';
      std::fill(cells_.begin(), cells_.end(), blank);
      return;
    }
    case 'm': return Sgr(n);
    case 'b': {
      // REP: the character just printed, again, in the colours now in force.
      ++repeats_;
      // Both counters rise before the checks, so a misplaced or ignored REP is counted too.
      ++repeatsSinceClear_;
      if (!afterChar_) return Error("REP that does not follow a character");
      if (!repeatsRep_) {
        afterChar_ = false;
        return;
      }
      Cell cell = lastChar_;
      const Cell pen = pen_;
      // The character and its line-drawing flag come from the last cell, the colours from the pen,
      // which may have changed since.
      cell.fg = pen.fg, cell.bg = pen.bg, cell.bold = pen.bold, cell.blink = pen.blink;
      for (int i = Arg(n, 0, 1); i > 0; --i) Put(cell);
      // Put has set the flag again for each copy; without this a second REP right behind the first
      // would pass.
      afterChar_ = false;
      return;
    }
    case 'n':
      if (n[0] != 6) return Error("unknown status report CSI " + std::string(params) + final);
      ++queries_;
      answers_ += "\x1b[" + std::to_string(row_) + ";" + std::to_string(col_) + "R";
      return;
    default: Error("unknown control sequence CSI " + std::string(params) + final);
  }
}

// Parameters work from left to right on the pen, and 0 or an omitted one resets it: "0;1;34" gives
// the own colours, then bold, then foreground 4. The bright ranges land on 8..15, so 94 gives 12.
void TerminalModel::Sgr(const std::vector<int>& params) {
  for (int p : params) {
    if (p <= 0) {
      pen_ = Cell{};
    } else if (p == 1) {
      pen_.bold = true;
    } else if (p == 22) {
      pen_.bold = false;
    } else if (p == 5) {
      pen_.blink = true;
    } else if (p == 25) {
      pen_.blink = false;
    } else if (p >= 30 && p <= 37) {
      pen_.fg = p - 30;
    } else if (p >= 90 && p <= 97) {
      pen_.fg = p - 90 + 8;
    } else if (p >= 40 && p <= 47) {
      pen_.bg = p - 40;
    } else if (p >= 100 && p <= 107) {
      pen_.bg = p - 100 + 8;
    } else {
      Error("unexpected SGR parameter " + std::to_string(p));
    }
  }
}

::testing::AssertionResult TerminalModel::Shows(const TextScreen::Page& page, ColourDepth colours, int cursorRow,
                                                int cursorCol) const {
  std::ostringstream faults;
  int count = 0;
  auto fault = [&](int row, int col, const std::string& what) {
    // Every fault counts, but only the first ten are written out, so that a wholly wrong screen
    // stays readable.
    if (++count <= 10) faults << "  at " << row << "," << col << ": " << what << "\n";
  };
  for (const std::string& e : errors_) faults << "  " << e << "\n";
  for (int row = 1; row <= rows_; ++row) {
    for (int col = 1; col <= cols_; ++col) {
      const Cell& got = At(row, col);
      // A terminal larger than the page must keep its own background (-1) there, so a clear with a
      // coloured pen shows up as a fault.
      if (row > TextScreen::kRows || col > TextScreen::kCols) {
        if (got.ch != U' ' || got.bg != -1) fault(row, col, "beyond the screen, not blank");
        continue;
      }
      const nv::Cell& want = page[(row - 1) * TextScreen::kCols + (col - 1)];
      // The low half of the attribute is the foreground, the high half the background: 4Fh is 15
      // on 4.
      const int fgPc = want.attr & 15, bgPc = want.attr >> 4;
      // A character in its background colour shows nothing: it may be sent as a blank.
      const bool invisible = fgPc == bgPc;
      const bool blank = want.ch == 0 || want.ch == ' ' || invisible;
      const Glyph& sent = GlyphFor(want.ch, charset_, letters_);
      const char32_t glyph =
          charset_ == Charset::Utf8 ? Cp437ToUnicode(want.ch) : static_cast<unsigned char>(sent.bytes()[0]);
      const bool lines = sent.shift == Shift::Lines;
      // An invisible character passes either as its own glyph or as a space.
      if ((got.ch != glyph || got.lines != lines) && !(invisible && got.ch == U' ')) {
        fault(row, col, "glyph " + Hex(got.ch) + (got.lines ? " (line drawing)" : "") + " for CP437 " + Hex(want.ch));
      }
      // Only the three colour bits are mapped, and the bright bit is added back: PC 9 becomes 4 +
      // 8 = 12.
      const int fgWant = kAnsi[fgPc & 7] + (fgPc & 8), bgWant = kAnsi[bgPc & 7] + (bgPc & 8);
      int fgGot = got.fg, bgGot = got.bg;
      if (colours == ColourDepth::Eight) {
        if (fgGot > 7 || bgGot > 7) fault(row, col, "a colour above 7 on an 8-colour terminal");
        // With eight colours, bold stands for a bright foreground and blink for a bright
        // background: 4 with bold counts as 12. The terminal's own colour stays -1 and so matches
        // no page colour.
        fgGot = fgGot < 0 ? -1 : fgGot + (got.bold ? 8 : 0);
        bgGot = bgGot < 0 ? -1 : bgGot + (got.blink ? 8 : 0);
      } else if (got.bold || got.blink) {
        fault(row, col, "bold or blink on a 16-colour terminal");
      }
      if (bgGot != bgWant) fault(row, col, "background " + std::to_string(bgGot) + " for " + std::to_string(bgWant));
      if (!blank && fgGot != fgWant) {
        fault(row, col, "foreground " + std::to_string(fgGot) + " for " + std::to_string(fgWant));
      }
    }
  }
  if (row_ != cursorRow || col_ != cursorCol) {
    // Written past the limit of ten, so a wrong cursor is named however many cells differ.
    faults << "  cursor at " << row_ << "," << col_ << " for " << cursorRow << "," << cursorCol << "\n";
    ++count;
  }
  if (count == 0 && errors_.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the terminal does not show the page (" << count << " faults):\n"
                                       << faults.str();
}

}  // namespace nv::test
