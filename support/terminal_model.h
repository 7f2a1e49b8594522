// A model of a VT-like terminal, just large enough to read back what the
// screen writer sends: printable text (UTF-8, raw CP437, or 8-bit bytes with
// the VT100 line-drawing set as G1 and SO/SI), CR, LF, BS, BEL, RI, the keypad
// modes, and the CSI sequences CUP, CUU, CUD, CUF, CUB, CHA, ECH, ED, SGR, REP,
// the private modes and the cursor looks. Anything else it meets is an error,
// so that a test sees every byte the writer should not have sent; so is a REP
// that does not follow a character at once, and a letter above 7Eh sent
// shifted out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen_writer.h"
#include "platform/text_screen.h"

namespace nv::test {

class TerminalModel {
 public:
  struct Cell {
    char32_t ch = U' ';
    int fg = -1;  // ANSI colour 0..15, -1 the terminal's own
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool lines = false;  // drawn from the line-drawing set (ch is the byte sent)
  };

  explicit TerminalModel(Charset charset = Charset::Utf8, int rows = 25, int cols = 80,
                         Codeset letters = Codeset::Ascii);

  void Feed(std::string_view bytes);

  // false: REP is ignored, as by a terminal that lacks it (the REP is still counted).
  void SetRepeats(bool repeats) { repeatsRep_ = repeats; }
  // The answers to the cursor position queries fed so far (CSI row ; col R),
  // taken once.
  std::string TakeAnswers() { return std::exchange(answers_, {}); }
  int Queries() const { return queries_; }

  const Cell& At(int row, int col) const { return cells_[(row - 1) * cols_ + (col - 1)]; }
  // What a cell shows, in Unicode: a line-drawing glyph, a letter of the codeset.
  char32_t Shown(int row, int col) const;
  int Row() const { return row_; }
  int Col() const { return col_; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorStyle() const { return cursorStyle_; }        // DECSCUSR parameter, -1 none sent
  int ConsoleCursor() const { return consoleCursor_; }    // CSI ? n c parameter, -1 none sent
  bool AlternateScreen() const { return alternate_; }
  bool Autowrap() const { return autowrap_; }
  bool CursorKeysApplication() const { return cursorKeysApplication_; }  // DECCKM
  bool KeypadApplication() const { return keypadApplication_; }          // DECKPAM
  int Bells() const { return bells_; }
  int Sequences() const { return sequences_; }
  int Repeats() const { return repeats_; }       // REP sequences
  int RepeatsSinceClear() const { return repeatsSinceClear_; }  // those since the last ED 2 (a frame's)
  bool ShiftedOut() const { return shifted_; }   // SO in force
  bool LinesAsG1() const { return g1Lines_; }    // ESC ) 0 was sent
  const std::vector<std::string>& Errors() const { return errors_; }

  // The 80 x 25 cells at the top left show page as the writer draws it with
  // the given colour depth (blanks by their background only); cells beyond
  // are blank in the terminal's own colours; the cursor is at (row, col).
  ::testing::AssertionResult Shows(const TextScreen::Page& page, ColourDepth colours, int cursorRow,
                                   int cursorCol) const;

 private:
  void Print(char32_t ch);
  void Put(const Cell& cell);
  void Csi(std::string_view params, std::string_view intermediates, char final);
  void Sgr(const std::vector<int>& params);
  void Error(const std::string& what) { errors_.push_back(what); }

  Charset charset_;
  Codeset letters_;
  int rows_, cols_;
  std::vector<Cell> cells_;
  Cell pen_;
  int row_ = 1, col_ = 1;
  bool cursorVisible_ = true;
  int cursorStyle_ = -1;
  int consoleCursor_ = -1;
  bool alternate_ = false;
  bool autowrap_ = true;
  bool cursorKeysApplication_ = false;
  bool keypadApplication_ = false;
  int bells_ = 0;
  int sequences_ = 0;
  int repeats_ = 0;
  int repeatsSinceClear_ = 0;
  bool framed_ = false;  // an ED 2 came: the frames have begun
  bool shifted_ = false;
  bool g1Lines_ = false;
  bool repeatsRep_ = true;
  std::string answers_;
  int queries_ = 0;
  bool afterChar_ = false;  // the last thing received was a printed character
  Cell lastChar_;
  std::vector<std::string> errors_;

  // Parser state
  enum class State { Ground, Escape, Designate, CsiParams, Utf8 } state_ = State::Ground;
  char designated_ = 0;  // '(' for G0, ')' for G1
  std::string params_, intermediates_;
  char32_t utf8Code_ = 0;
  int utf8Left_ = 0;
};

}  // namespace nv::test
