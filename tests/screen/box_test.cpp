/*
 * Draws boxes on a fresh TextScreen and compares rectangles of it with expected pictures.
 * Characters and attributes are compared separately, because a shadow may change a cell's
 * attribute but must keep its character. The two parameterized tests first fill the rows with
 * digits, so that a cell written by mistake shows; the later tests start from a blank screen with
 * attribute 07h. An attribute picture takes two hex digits a cell, so its strings are twice as
 * long as those of a character picture.
 */
#include "screen/box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_screen.h"
#include "support/screen_picture.h"

namespace nv {
namespace {

using test::Repeat;

// Rows 1..12 filled with the digits of their column numbers, so that every
// character a box or its shadow must keep is visible.
void FillWithDigits(TextScreen& s, std::uint8_t attr) {
  // Print uses the current attribute, so it has to be set before the rows are written.
  s.SetTextAttr(attr);
  for (int row = 1; row <= 12; ++row) {
    s.Locate(row, 1);
    // Ten digits eight times fill the 80 columns; column 13, for example, shows 3.
    s.Print(Repeat("1234567890", 8));
  }
}

struct StyleCase {
  int style;
  std::vector<std::string> picture;  // a 4 x 5 box
};

const std::vector<std::string> kSingle = {"┌───┐", "│   │", "│   │", "└───┘"};
const std::vector<std::string> kDouble = {"╔═══╗", "║   ║", "║   ║", "╚═══╝"};
const std::vector<std::string> kDoubleSides = {"╓───╖", "║   ║", "║   ║", "╙───╜"};
const std::vector<std::string> kDoubleTops = {"╒═══╕", "│   │", "│   │", "╘═══╛"};
// Without a frame the box still overwrites its cells: the digits below it must give way to blanks.
const std::vector<std::string> kBlank = {"     ", "     ", "     ", "     "};

class DrawBoxStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(DrawBoxStyleTest, FrameCharactersAndBlankInside) {
  TextScreen s;
  FillWithDigits(s, 0x1E);
  DrawBox(s, {.top = 3, .left = 4, .bottom = 6, .right = 8, .style = GetParam().style, .attr = 0x4F, .shadowAttr = 0x07});
  EXPECT_TRUE(test::ScreenShows(s, 3, 4, GetParam().picture));
  // Column 3 keeps 1Eh and columns 4 to 8 take 4Fh. The shadow to the right starts at column 9,
  // outside this picture.
  EXPECT_TRUE(test::AttrsShow(s, 3, 3, std::vector<std::string>(4, "1E" + Repeat("4F", 5))));
  // Around the box the characters stay.
  EXPECT_TRUE(test::ScreenShows(s, 2, 3, {"3456789"}));
  // Row 7 holds the lower shadow from column 6 on, yet its digits must stay.
  EXPECT_TRUE(test::ScreenShows(s, 7, 3, {"3456789"}));
}

// Styles 5 to 8 draw the same frames as 1 to 4. Numbers outside 1 to 8, negative ones included,
// draw a blank border instead of failing.
INSTANTIATE_TEST_SUITE_P(Styles, DrawBoxStyleTest,
                         ::testing::Values(StyleCase{1, kSingle}, StyleCase{2, kDouble},
                                           StyleCase{3, kDoubleSides}, StyleCase{4, kDoubleTops},
                                           StyleCase{5, kSingle}, StyleCase{6, kDouble},
                                           StyleCase{7, kDoubleSides}, StyleCase{8, kDoubleTops},
                                           StyleCase{0, kBlank}, StyleCase{9, kBlank},
                                           StyleCase{12, kBlank}, StyleCase{-2, kBlank}));

struct ShadowCase {
  // The shadow shows this value with its low three bits cleared, e.g. FFh becomes F8h and 07h
  // becomes 00h.
  int shadowAttr;
  std::string shown;  // the shadow's attribute as two hex digits
};

class DrawBoxShadowTest : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(DrawBoxShadowTest, ShadowOneDownTwoRightKeepsTheCharacters) {
  TextScreen s;
  FillWithDigits(s, 0x1E);
  DrawBox(s, {.top = 3, .left = 4, .bottom = 6, .right = 10, .style = 2, .attr = 0x4F,
              .shadowAttr = static_cast<std::uint8_t>(GetParam().shadowAttr)});
  const std::string sh = GetParam().shown;
  const std::string bg = "1E";
  EXPECT_TRUE(test::ScreenShows(s, 2, 3,
                                {"34567890123",
                                 "3╔═════╗123",
                                 "3║     ║123",
                                 "3║     ║123",
                                 "3╚═════╝123",
                                 "34567890123",
                                 "34567890123"}));
  // The box covers rows 3 to 6 and columns 4 to 10. Its shadow is columns 11 and 12 in rows 4 to
  // 6, then columns 6 to 12 in row 7; row 3 and columns 4 and 5 of row 7 stay free of it.
  EXPECT_TRUE(test::AttrsShow(s, 2, 3,
                              {Repeat(bg, 11),
                               bg + Repeat("4F", 7) + Repeat(bg, 3),
                               bg + Repeat("4F", 7) + sh + sh + bg,
                               bg + Repeat("4F", 7) + sh + sh + bg,
                               bg + Repeat("4F", 7) + sh + sh + bg,
                               Repeat(bg, 3) + Repeat(sh, 7) + bg,
                               Repeat(bg, 11)}));
}

// 7 black on black; 8 dark grey on black; 70h black on white; FFh keeps
// blink, background and the bright bit.
INSTANTIATE_TEST_SUITE_P(Attributes, DrawBoxShadowTest,
                         ::testing::Values(ShadowCase{0x07, "00"}, ShadowCase{0x08, "08"},
                                           ShadowCase{0x70, "70"}, ShadowCase{0xFF, "F8"}));

TEST(DrawBoxTest, ShadowOfASecondBoxFallsOnTheFirst) {
  TextScreen s;
  DrawBox(s, {.top = 5, .left = 20, .bottom = 9, .right = 30, .style = 1, .attr = 0x4F, .shadowAttr = 0x07});
  // The order matters: this box must come second to overwrite the corner at row 5, column 20, and
  // to shade cells that are already drawn.
  DrawBox(s, {.top = 2, .left = 10, .bottom = 6, .right = 20, .style = 2, .attr = 0x1E, .shadowAttr = 0x08});
  // The second box covers the first's corner; its shadow darkens the first
  // box's cells below and to the right of it, whose characters stay.
  EXPECT_TRUE(test::ScreenShows(s, 4, 18,
                                {"  ║    ",
                                 "  ║────",
                                 "══╝    ",
                                 "  │    ",
                                 "  │    "}));
  // The second shadow takes columns 21 and 22 down to row 6 and ends at column 22 in row 7, so 4Fh
  // resumes at column 23.
  EXPECT_TRUE(test::AttrsShow(s, 4, 18,
                              {"1E1E1E08080707",
                               "1E1E1E08084F4F",
                               "1E1E1E08084F4F",
                               "08080808084F4F",
                               "07074F4F4F4F4F"}));
  // The first box's own shadow is untouched where the second's does not reach.
  EXPECT_TRUE(test::AttrsShow(s, 6, 29, {"4F4F0000", "4F4F0000", "4F4F0000", "4F4F0000"}));
  EXPECT_TRUE(test::AttrsShow(s, 10, 21, {"07" + Repeat("00", 11) + "07"}));
}

TEST(DrawBoxTest, DrawsOnTheGivenPageOnly) {
  TextScreen s;
  // Shadow attribute 70h has no low bits to lose, so it shows as 70h and stands out from the 07h
  // of an untouched page.
  DrawBox(s, {.top = 2, .left = 2, .bottom = 4, .right = 5, .style = 1, .attr = 0x4F, .shadowAttr = 0x70, .page = 1});
  EXPECT_TRUE(test::ScreenShows(s, 2, 2, {"┌──┐", "│  │", "└──┘"}, 1));
  EXPECT_TRUE(test::AttrsShow(s, 5, 4, {"70707070"}, 1));
  EXPECT_TRUE(test::ScreenShows(s, 2, 2, {"    ", "    ", "    "}, 0));
  EXPECT_TRUE(test::AttrsShow(s, 5, 4, {"07070707"}, 0));
}

}  // namespace
}  // namespace nv
