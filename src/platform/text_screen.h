// The PC text screen: two display pages of 80 x 25 cells, each a CP437
// character and an attribute byte. Page 0 is the one shown. Rows and columns
// are counted from 1, as the screens of the program count them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nv {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct CursorShape {
  int start = 6;  // first scan line of the character cell
  int end = 7;    // last scan line
  bool operator==(const CursorShape&) const = default;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kPages = 2;
  using Page = std::array<Cell, kRows * kCols>;

  TextScreen();

  // Text colour for the writing services: foreground 0..15 (16..31 blink) and
  // background 0..15 (8..15 set bit 7: a bright background here).
  void SetColour(int fg, int bg);
  void SetForeground(int fg);  // keeps the background
  std::uint8_t TextAttr() const { return textAttr_; }
  void SetTextAttr(std::uint8_t attr) { textAttr_ = attr; }

  // The cursor of page 0.
  void Locate(int row, int col);
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  void SetCursorShape(CursorShape shape) { shape_ = shape; }
  CursorShape GetCursorShape() const { return shape_; }

  // Writes text at the cursor in the text colour, advancing as a text console
  // does: past column 80 to the next row, past row 25 by scrolling up.
  void Print(std::string_view text);
  // Print followed by a line end (column 1 of the next row, scrolling at 25).
  void PrintLine(std::string_view text);
  // Writes one character at the cursor keeping the cell's attribute, and
  // advances as Print does (the BIOS teletype service without control codes).
  void Teletype(std::uint8_t ch);

  // Character and attribute at a position; the cursor does not move.
  void PutCell(int row, int col, std::uint8_t ch, std::uint8_t attr, int page = 0);
  // Only the attribute of a cell (the shadow of a box).
  void PutAttr(int row, int col, std::uint8_t attr, int page = 0);
  const Cell& At(int row, int col, int page = 0) const;

  // Every cell of page 0 blank in the text colour; cursor to row 1, column 1.
  void ClearScreen();
  // Cells col1..col2 of a row blank in attr.
  void ClearSegment(int row, int col1, int col2, std::uint8_t attr);
  void CopyPage(int from, int to);
  const Page& GetPage(int page = 0) const { return pages_.at(page); }

  // A monochrome adapter (the line editor chooses its cursor shapes by it).
  // A terminal is not one; tests may say otherwise.
  bool IsMonochromeAdapter() const { return monoAdapter_; }
  void SetMonochromeAdapter(bool mono) { monoAdapter_ = mono; }

  // The bell rings when the screen is next brought to the terminal; tests count it.
  void Bell() { ++bells_; }
  int BellCount() const { return bells_; }

 private:
  static int Index(int row, int col);
  void Advance();
  void NewLine();
  void ScrollUp();

  std::array<Page, kPages> pages_;
  std::uint8_t textAttr_ = 0x07;
  int row_ = 1;
  int col_ = 1;
  CursorShape shape_;
  int bells_ = 0;
  bool monoAdapter_ = false;
};

}  // namespace nv
