/*
 * Drives PickMenu with scripted keys on a TextScreen and checks the item number it returns, the
 * bells it rings, and the cells and cursor it leaves behind. A table of key sequences covers
 * moving, choosing and refused keys, one KeyCase for each run. Separate tests compare what is
 * drawn cell by cell, and a second small table covers the colour of the bar. Items begin one row
 * below and one column to the right of the row and column passed in, so the expected positions are
 * one higher than the arguments.
 */
#include "screen/pick_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/printable.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "support/screen_picture.h"

namespace nv {
namespace {

// The high four bits of an attribute are the background and the low four the foreground. The three
// values differ, so one cell's attribute tells how it was drawn.
constexpr std::uint8_t kNormal = 0x07, kHot = 0x0E, kBar = 0x4F;

using test::Repeat;

// A fixed list of the system's kind: every item begins with a blank.
const std::vector<std::string> kMailers = {" Front Door ", " Binkley    ", " D'Bridge   "};
// Two entries begin with z or Z and two with A or a, so a hot letter has to ignore case and settle
// on the first match: 'a' gives item 2 (Arc a) and not item 3 (arj a).
const std::vector<std::string> kPackers = {"zip -a", "Arc a", "arj a", "Zoo a", "|pipe"};

struct KeyCase {
  const char* name;
  std::vector<std::string> items;
  std::uint8_t hotAttr;
  std::vector<int> keys;
  // Counted from 1; 0 means the menu was left with Esc.
  int result;
  // One for each key the menu refuses, such as Up on the first item or a letter that no item
  // begins with.
  int bells;
  int barItem;    // the item left under the bar, 0 for none
  bool hotShown;  // the other items' first characters in the hot-letter colour
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PickMenuKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PickMenuKeyTest, ResultBellsAndBar) {
  const KeyCase& c = GetParam();
  TextScreen s;
  ScriptedKeyboard kb(c.keys);
  const int n = static_cast<int>(c.items.size());
  EXPECT_EQ(PickMenu(s, kb, c.items, {.row = 0, .column = 10, .normalAttr = kNormal, .hotAttr = c.hotAttr, .barAttr = kBar}), c.result);
  EXPECT_EQ(s.BellCount(), c.bells);
  EXPECT_EQ(kb.Remaining(), 0u) << "the menu ended before its last key";
  // With row 0 passed in, item i stands on screen row i. The second bound keeps item 26 of the
  // long list from being looked up on a row the screen does not have.
  for (int i = 1; i <= n && i <= TextScreen::kRows; ++i) {
    // An empty item has no cells to read, so a bar on it cannot be seen: EmptyItemCanBeChosen
    // returns 2 and still has barItem 0.
    if (c.items[i - 1].empty()) continue;
    // The first character may be in the hot colour, while the second is either normal or under the
    // bar. A non-empty item in the table therefore needs at least two characters.
    const bool bar = s.At(i, 12).attr == kBar;  // the item's second character
    EXPECT_EQ(bar, i == c.barItem) << "item " << i;
    if (!bar) {
      EXPECT_EQ(s.At(i, 11).attr, c.hotShown ? kHot : kNormal) << "item " << i;
    }
  }
}

// One item more than the screen has rows. End and Enter still choose item 26, but no visible row
// shows its bar, hence barItem 0 in that case.
std::vector<std::string> TwentySix() {
  std::vector<std::string> items;
  for (int i = 0; i < 26; ++i) items.push_back(" item");
  return items;
}

// In NoWrapAtEitherEnd, End goes to item 3, Down rings there, Home goes to item 1 and Up rings
// again, so Enter gives 1 with two bells. A matching hot letter ends the menu at once, so those
// rows have no Enter. The search starts at the top and not at the bar: with the bar on item 3,
// itself a match, 'a' still gives item 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickMenuKeyTest,
    ::testing::Values(
        KeyCase{"UpOnFirstRings", kMailers, kHot, {key::Up, key::Enter}, 1, 1, 1, true},
        KeyCase{"DownOnLastRings", kMailers, kHot, {key::Down, key::Down, key::Down, key::Enter}, 3, 1, 3, true},
        KeyCase{"NoWrapAtEitherEnd", kMailers, kHot, {key::End, key::Down, key::Home, key::Up, key::Enter}, 1, 2,
                1, true},
        KeyCase{"DownUp", kMailers, kHot, {key::Down, key::Down, key::Up, key::Enter}, 2, 0, 2, true},
        KeyCase{"HomeOnFirstRings", kMailers, kHot, {key::Home, key::Enter}, 1, 1, 1, true},
        KeyCase{"HomeFromLast", kMailers, kHot, {key::End, key::Home, key::Enter}, 1, 0, 1, true},
        KeyCase{"EndOnLastRings", kMailers, kHot, {key::End, key::End, key::Enter}, 3, 1, 3, true},
        KeyCase{"EnterOnThird", kMailers, kHot, {key::Down, key::Down, key::Enter}, 3, 0, 3, true},
        KeyCase{"EscLeavesNoBar", kMailers, kHot, {key::Down, key::Esc}, 0, 0, 0, true},
        KeyCase{"SpaceChoosesFirstBlankItem", kMailers, kHot, {key::Down, key::Down, key::Space}, 1, 0, 1, true},
        KeyCase{"LettersRingInABlankList", kMailers, kHot, {'F', 'b', key::Esc}, 0, 2, 0, true},
        KeyCase{"PgUpPgDnTabRingInABlankList", kMailers, kHot, {key::PgUp, key::PgDn, key::Tab, key::Enter}, 1, 3,
                1, true},
        KeyCase{"HotLetterUpperFindsFirst", kPackers, kHot, {'A'}, 2, 0, 2, true},
        KeyCase{"HotLetterLowerFindsFirst", kPackers, kHot, {key::Down, key::Down, 'a'}, 2, 0, 2, true},
        KeyCase{"HotLetterOfFirstItem", kPackers, kHot, {key::End, 'Z'}, 1, 0, 1, true},
        KeyCase{"HotLetterPunctuation", kPackers, kHot, {'|'}, 5, 0, 5, true},
        KeyCase{"NoHotLetterMatchRings", kPackers, kHot, {'q', ' ', key::Esc}, 0, 2, 0, true},
        // Extended keys whose low byte with bit 5 set would be 'z' (F12) and
        // '|' (Ctrl-PgUp), or an arrow the menu does not use, are no letters.
        KeyCase{"ExtendedKeysAreNoHotLetters", kPackers, kHot, {-134, -132, key::Left, key::Esc}, 0, 3, 0, true},
        KeyCase{"HotAttrZeroSwitchesLettersOff", kPackers, 0, {'a', key::Enter}, 1, 1, 1, false},
        KeyCase{"EmptyItemSwitchesLettersOff", {" One", "", " Three"}, kHot, {key::Space, key::Esc}, 0, 1, 0,
                false},
        KeyCase{"EmptyItemCanBeChosen", {" One", "", " Three"}, kHot, {key::Down, key::Enter}, 2, 0, 0, false},
        KeyCase{"TwentySixItemsHaveNoHotLetters", TwentySix(), kHot, {key::Space, key::Down, key::Enter}, 2, 1, 2,
                false},
        KeyCase{"TwentySixItemsBarReachesTheLast", TwentySix(), kHot, {key::End, key::Enter}, 26, 0, 0, false}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

// The 0x11 put on the rows beforehand shows which cells the menu writes: column 10 and the cells
// behind each text keep it. The hot cell here is the leading blank, as the first character counts
// whatever it is.
TEST(PickMenuTest, ItemsDrawnAsLongAsTheirTextsWithHotLetters) {
  TextScreen s;
  s.ClearSegment(3, 1, 80, 0x11);
  s.ClearSegment(4, 1, 80, 0x11);
  s.ClearSegment(5, 1, 80, 0x11);
  const std::vector<std::string> items = {" Configure ", " Norva ", " Exit"};
  ScriptedKeyboard kb({key::Down, key::Esc});
  EXPECT_EQ(PickMenu(s, kb, items, {.row = 2, .column = 10, .normalAttr = kNormal, .hotAttr = kHot, .barAttr = kBar}), 0);
  EXPECT_TRUE(test::ScreenShows(s, 3, 10, {"  Configure   ", "  Norva       ", "  Exit        "}));
  EXPECT_TRUE(test::AttrsShow(s, 3, 10,
                              {"11" + std::string("0E") + Repeat("07", 10) + "1111",
                               "11" + std::string("0E") + Repeat("07", 6) + Repeat("11", 6),
                               "11" + std::string("0E") + Repeat("07", 4) + Repeat("11", 8)}));
  // The cursor stands behind the last item drawn: the current one, redrawn.
  EXPECT_EQ(s.CursorRow(), 4);
  // " Norva " has 7 characters from column 11 on, so it ends in column 17 and the cursor stands in
  // 18.
  EXPECT_EQ(s.CursorCol(), 18);
}

// Enter leaves the bar drawn, where Esc takes it away. The screen is not filled first, and its
// untouched cells read as 07, so the last 07 of the second row and the two behind the bar lie
// outside the items.
TEST(PickMenuTest, ChosenItemStaysUnderTheBar) {
  TextScreen s;
  const std::vector<std::string> items = {" Configure ", " Norva ", " Exit"};
  ScriptedKeyboard kb({key::Down, key::Down, key::Enter});
  EXPECT_EQ(PickMenu(s, kb, items, {.row = 2, .column = 10, .normalAttr = kNormal, .hotAttr = kHot, .barAttr = kBar}), 3);
  EXPECT_TRUE(test::AttrsShow(s, 3, 11,
                              {"0E" + Repeat("07", 10), "0E" + Repeat("07", 7),
                               Repeat("4F", 5) + "0707"}));
  EXPECT_EQ(s.CursorRow(), 5);
  EXPECT_EQ(s.CursorCol(), 16);
}

// Row 4 is where item 2 would go. Its text and its 0x11 must survive both the first drawing and
// the move of the bar onto that item.
TEST(PickMenuTest, EmptyItemIsNotDrawn) {
  TextScreen s;
  s.Locate(4, 11);
  s.SetTextAttr(0x11);
  s.Print("untouched");
  const std::vector<std::string> items = {" One", "", " Three"};
  ScriptedKeyboard kb({key::Down, key::Enter});
  EXPECT_EQ(PickMenu(s, kb, items, {.row = 2, .column = 10, .normalAttr = kNormal, .hotAttr = kHot, .barAttr = kBar}), 2);
  EXPECT_TRUE(test::ScreenShows(s, 3, 11, {" One     ", "untouched", " Three   "}));
  // Hot letters are off: every character in the normal colour.
  EXPECT_TRUE(test::AttrsShow(s, 3, 11, {Repeat("07", 4), Repeat("11", 9), Repeat("07", 6)}));
  EXPECT_EQ(s.CursorRow(), 3);  // behind item 1, the last one drawn
  EXPECT_EQ(s.CursorCol(), 15);
}

// From column 76 on five cells are left, so " abcdefgh" shows as " abcd". The cursor stays in
// column 80 instead of going on to the next row.
TEST(PickMenuTest, ItemPastTheRightEdgeIsCut) {
  TextScreen s;
  const std::vector<std::string> items = {" abcdefgh", " ijklmnop"};
  ScriptedKeyboard kb({key::Enter});
  EXPECT_EQ(PickMenu(s, kb, items, {.row = 2, .column = 75, .normalAttr = kNormal, .hotAttr = kHot, .barAttr = kBar}), 1);
  EXPECT_TRUE(test::ScreenShows(s, 3, 76, {" abcd", " ijkl"}));
  EXPECT_EQ(s.CursorRow(), 3);
  EXPECT_EQ(s.CursorCol(), 80);
}

// A bar whose high four bits are all zero has no background, so its foreground, less the bright
// bit, becomes the background: 0x0E gives 6 and so 0x60, 0x0F gives 7 and so 0x70. 0x8F has a bit
// set up there and is kept as it is.
struct BarCase {
  std::uint8_t given, shown;
};

class PickMenuBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(PickMenuBarTest, BarWithoutBackgroundIsInverted) {
  TextScreen s;
  ScriptedKeyboard kb({key::Enter});
  // The normal and hot colours are 0x0F too, so a bar of 0x0F drawn as given could not be told
  // from the other items. Each mailer text is 12 characters long, hence the 12 cells compared.
  EXPECT_EQ(PickMenu(s, kb, kMailers, {.row = 2, .column = 18, .normalAttr = 0x0F, .hotAttr = 0x0F, .barAttr = GetParam().given}), 1);
  EXPECT_TRUE(test::AttrsShow(s, 3, 19, {Repeat(HexByte(GetParam().shown), 12), Repeat("0F", 12)}));
}

// 4Fh is the colour scheme's bar and 0Fh the monochrome one's.
INSTANTIATE_TEST_SUITE_P(Attributes, PickMenuBarTest,
                         ::testing::Values(BarCase{0x4F, 0x4F}, BarCase{0x0F, 0x70}, BarCase{0x07, 0x70},
                                           BarCase{0x0E, 0x60}, BarCase{0x8F, 0x8F}, BarCase{0x70, 0x70}));

}  // namespace
}  // namespace nv
