/*
 * Keeps the pages as arrays of cells in memory, with one cursor and one text colour for page 0.
 * Text goes in at the cursor, which then wraps at the last column and scrolls the page at the last
 * row. Positions are checked by Index, which throws for one off the screen; Locate checks before
 * it moves the cursor, so a refused move leaves it where it was.
 */
#include "platform/text_screen.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace nv {

TextScreen::TextScreen() {
  for (auto& page : pages_) page.fill(Cell{});
}

int TextScreen::Index(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) {
    throw std::out_of_range("screen position " + std::to_string(row) + "," +
                            std::to_string(col) + " is off the screen");
  }
  return (row - 1) * kCols + (col - 1);
}

void TextScreen::SetColour(int fg, int bg) {
  // Blink shares bit 7 with a bright background: SetColour(20, 1) and SetColour(4, 9) both give
  // 0x94.
  const int blink = (fg & 16) ? 0x80 : 0;
  textAttr_ = static_cast<std::uint8_t>((fg & 15) | ((bg & 15) << 4) | blink);
}

void TextScreen::SetForeground(int fg) {
  const int blink = (fg & 16) ? 0x80 : 0;
  // Bit 7 counts as background here, so a blink set earlier stays: 0x94 with foreground 7 becomes
  // 0x97.
  const int bg = textAttr_ & 0xF0;
  textAttr_ = static_cast<std::uint8_t>((fg & 15) | bg | blink);
}

void TextScreen::Locate(int row, int col) {
  Index(row, col);  // refuses a position off the screen
  row_ = row;
  col_ = col;
}

void TextScreen::ScrollUp() {
  auto& page = pages_[0];
  std::copy(page.begin() + kCols, page.end(), page.begin());
  std::fill(page.end() - kCols, page.end(), Cell{' ', textAttr_});
}

void TextScreen::NewLine() {
  col_ = 1;
  if (row_ == kRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void TextScreen::Advance() {
  if (col_ == kCols) {
    NewLine();
  } else {
    ++col_;
  }
}

void TextScreen::Print(std::string_view text) {
  // A row at a time: the characters that fit before the end of the cursor's
  // row, then the cursor advances from the last of them.
  while (!text.empty()) {
    // From column 78, five characters go in as three, up to column 80, and two on the next row.
    const std::size_t fit = std::min(text.size(), static_cast<std::size_t>(kCols - col_ + 1));
    Cell* cell = &pages_[0][Index(row_, col_)];
    for (const char c : text.substr(0, fit)) *cell++ = Cell{static_cast<std::uint8_t>(c), textAttr_};
    col_ += static_cast<int>(fit) - 1;
    Advance();
    text.remove_prefix(fit);
  }
}

void TextScreen::PrintLine(std::string_view text) {
  Print(text);
  // Text that ends in column 80 has already wrapped, so this leaves an empty row below it.
  NewLine();
}

void TextScreen::Teletype(std::uint8_t ch) {
  pages_[0][Index(row_, col_)].ch = ch;
  Advance();
}

void TextScreen::PutCell(int row, int col, std::uint8_t ch, std::uint8_t attr, int page) {
  pages_.at(page)[Index(row, col)] = Cell{ch, attr};
}

void TextScreen::PutAttr(int row, int col, std::uint8_t attr, int page) {
  pages_.at(page)[Index(row, col)].attr = attr;
}

const Cell& TextScreen::At(int row, int col, int page) const {
  return pages_.at(page)[Index(row, col)];
}

void TextScreen::ClearScreen() {
  pages_[0].fill(Cell{' ', textAttr_});
  row_ = 1;
  col_ = 1;
}

void TextScreen::ClearSegment(int row, int col1, int col2, std::uint8_t attr) {
  // Nothing is cleared when col1 is greater than col2.
  for (int col = col1; col <= col2; ++col) pages_[0][Index(row, col)] = Cell{' ', attr};
}

void TextScreen::CopyPage(int from, int to) { pages_.at(to) = pages_.at(from); }

}  // namespace nv
