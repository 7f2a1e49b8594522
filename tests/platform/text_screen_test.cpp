/*
 * Drives an 80 by 25 text screen through printing at the cursor and through direct cell writes,
 * then compares cells, attributes and cursor with what is expected. Print, PrintLine and Teletype
 * start where Locate or the previous call left the cursor, so the tests place it first. Rows and
 * columns count from 1, pages from 0.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/screen_picture.h"

namespace nv {
namespace {

TEST(TextScreenTest, ColourSettingComposesTheAttribute) {
  TextScreen s;
  s.SetColour(15, 4);
  EXPECT_EQ(s.TextAttr(), 0x4F);
  s.SetForeground(14);  // keeps the background
  EXPECT_EQ(s.TextAttr(), 0x4E);
  s.SetColour(0, 15);   // a bright background sets bit 7
  EXPECT_EQ(s.TextAttr(), 0xF0);
  s.SetForeground(4);
  EXPECT_EQ(s.TextAttr(), 0xF4);
  // 18 is 16 + 2: the 2 fills the low four bits, background 1 adds 0x10 and the blink sets bit 7,
  // so 0x80 + 0x10 + 0x02 = 0x92.
  s.SetColour(16 + 2, 1);  // a foreground above 15 blinks
  EXPECT_EQ(s.TextAttr(), 0x92);
}

TEST(TextScreenTest, PrintAdvancesWrapsAndEndsLines) {
  TextScreen s;
  s.SetColour(7, 0);
  s.Locate(3, 78);
  s.Print("ABCD");  // wraps past column 80
  EXPECT_TRUE(test::ScreenShows(s, 3, 78, {"ABC"}));
  EXPECT_TRUE(test::ScreenShows(s, 4, 1, {"D"}));
  EXPECT_EQ(s.CursorRow(), 4);
  EXPECT_EQ(s.CursorCol(), 2);
  s.PrintLine("E");
  EXPECT_EQ(s.CursorRow(), 5);
  EXPECT_EQ(s.CursorCol(), 1);
  // Exactly 80 characters leave the cursor at the start of the next row.
  s.Locate(10, 1);
  // The wrap happens with the 80th character, not when an 81st arrives.
  s.Print(std::string(80, 'x'));
  EXPECT_EQ(s.CursorRow(), 11);
  EXPECT_EQ(s.CursorCol(), 1);
}

TEST(TextScreenTest, LineEndOnTheLastRowScrollsUp) {
  TextScreen s;
  s.SetColour(7, 1);
  s.Locate(25, 1);
  s.Print("bottom");
  s.Locate(2, 1);
  s.Print("second");
  // "bottom" fills columns 1 to 6, so the "!" joins it at column 7 and the line end then scrolls
  // both up to row 24.
  s.Locate(25, 7);
  s.PrintLine("!");
  EXPECT_TRUE(test::ScreenShows(s, 1, 1, {"second"}));
  EXPECT_TRUE(test::ScreenShows(s, 24, 1, {"bottom!"}));
  EXPECT_EQ(s.At(25, 1).attr, 0x17);  // the new row is blank in the text colour
  EXPECT_EQ(s.CursorRow(), 25);
}

// Text printed at once lands where it lands printed a character at a time:
// across row ends and past the last row (which scrolls), from any cursor.
TEST(TextScreenTest, PrintingAtOnceIsPrintingCharacterByCharacter) {
  // The fixed seed gives the same trials on each run, so a failure can be repeated.
  std::mt19937 rng(437);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int trial = 0; trial < 200; ++trial) {
    TextScreen whole, single;
    const int row = pick(1, 25), col = pick(1, 80), fg = pick(0, 31), bg = pick(0, 15);
    // Every fourth trial may draw more than the 2000 cells of a screen, enough to scroll all of it
    // away; 170 still crosses row ends.
    std::string text(static_cast<std::size_t>(pick(0, trial % 4 == 0 ? 2100 : 170)), ' ');
    for (char& c : text) c = static_cast<char>(pick(0, 255));
    for (TextScreen* s : {&whole, &single}) {
      s->SetColour(fg, bg);
      s->Locate(row, col);
    }
    whole.Print(text);
    // The length of 1 is given because c may be a zero byte.
    for (const char c : text) single.Print(std::string_view(&c, 1));
    SCOPED_TRACE("from " + std::to_string(row) + "," + std::to_string(col) + ", " + std::to_string(text.size()) +
                 " characters");
    EXPECT_EQ(whole.GetPage(), single.GetPage());
    EXPECT_EQ(whole.CursorRow(), single.CursorRow());
    EXPECT_EQ(whole.CursorCol(), single.CursorCol());
  }
}

TEST(TextScreenTest, EveryByteIsACharacterNotAControl) {
  TextScreen s;
  s.Locate(1, 1);
  s.Print(std::string("\x1b[2J\a\r\n", 7));
  EXPECT_TRUE(test::ScreenShows(s, 1, 1, {"←[2J•♪◙"}));
  EXPECT_EQ(s.BellCount(), 0);
}

TEST(TextScreenTest, TeletypeKeepsTheCellsAttribute) {
  TextScreen s;
  s.ClearSegment(3, 10, 14, 0x1F);
  s.SetColour(4, 0);
  s.Locate(3, 10);
  s.Teletype('A');
  // The colour set is 0x04, yet the cell keeps the 0x1F that ClearSegment gave it.
  EXPECT_EQ(s.At(3, 10), (Cell{'A', 0x1F}));
  EXPECT_EQ(s.CursorCol(), 11);
}

TEST(TextScreenTest, ClearScreenUsesTheTextColourAndHomesTheCursor) {
  TextScreen s;
  s.Locate(12, 40);
  s.SetColour(15, 0);
  s.ClearScreen();
  EXPECT_EQ(s.At(25, 80), (Cell{' ', 0x0F}));
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorCol(), 1);
}

TEST(TextScreenTest, PagesAreSeparateAndCopied) {
  TextScreen s;
  s.PutCell(5, 5, 'Z', 0x4F, 1);
  EXPECT_EQ(s.At(5, 5, 0), Cell{});
  s.CopyPage(1, 0);
  EXPECT_EQ(s.At(5, 5, 0), (Cell{'Z', 0x4F}));
  s.PutAttr(5, 5, 0x07, 0);
  EXPECT_EQ(s.At(5, 5, 0), (Cell{'Z', 0x07}));
  EXPECT_EQ(s.At(5, 5, 1).attr, 0x4F);
}

TEST(TextScreenTest, PositionsOffTheScreenAreRefused) {
  TextScreen s;
  EXPECT_THROW(s.Locate(26, 1), std::out_of_range);
  EXPECT_THROW(s.PutCell(1, 81, 'x', 7), std::out_of_range);
  // Row 0 is refused too, since rows begin at 1.
  EXPECT_THROW(s.At(0, 1), std::out_of_range);
}

}  // namespace
}  // namespace nv
