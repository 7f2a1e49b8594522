#include "editors/node_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/keys.h"
#include "support/harness.h"
#include "support/screen_picture.h"

namespace nv {
namespace {

using test::Address;

// A program whose help file has a two-line page 1, opened on the node screen.
struct NodeScreen : test::ProgramHarness {
  NodeScreen() {
    dir.Write("nv_man.hlp", test::HelpFileBytes({{1, {"These are the addresses of QUICKCFG.DAT.", "Press a key."}}}));
    OpenSetting("Node");
  }
};

// A row of the node screen inside the frame, columns 14 to 65.
std::string Row(int zone, int net, int node, int point) {
  auto num = [](int n) {
    std::string s = std::to_string(n);
    return std::string(s.size() < 5 ? 5 - s.size() : 0, ' ') + s + (s.size() < 6 ? " " : "");
  };
  return " Zone: " + num(zone) + " Net: " + num(net) + " Node: " + num(node) + " Point: " + num(point);
}

using test::Repeat;

// The settings menu, waiting with its first entry under the bar, and nothing
// of the node screen left.
::testing::AssertionResult ShowsSettingsMenu(const TextScreen& screen) {
  if (auto r = test::ScreenShows(screen, 2, 32,
                                 {"╦" + Repeat("═", 20) + "╦", "║ Node               ║", "║ Lock               ║"});
      !r) {
    return r;
  }
  if (auto r = test::AttrsShow(screen, 3, 33, {Repeat("4F", 20)}); !r) return r;
  return test::ScreenShows(screen, 3, 13, {"░░░░░░░░░░░░░░░░░░░"});
}

TEST(NodeDisplayTest, ShowsElevenRowsOfAddressesInTheBox) {
  NodeScreen h;
  h.GiveQuickCfg({{2, 280, 1, 0}, {0, 0, 0, 0}, {32767, -1, -9999, 7}});
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  std::vector<std::string> box = {"╦" + Repeat("═", 52) + "╦", "║" + Row(2, 280, 1, 0) + "║",
                                  "║" + Row(0, 0, 0, 0) + "║", "║" + Row(32767, -1, -9999, 7) + "║"};
  for (int slot = 4; slot <= 11; ++slot) box.push_back("║" + Row(0, 0, 0, 0) + "║");
  box.push_back("╚" + Repeat("═", 52) + "╝");
  EXPECT_TRUE(test::ScreenShows(h.screen, 2, 13, box));
  EXPECT_EQ(Row(32767, -1, -9999, 7).size(), 52u);
  // The junctions are red on the black of the line under the menu bar.
  EXPECT_TRUE(test::AttrsShow(h.screen, 2, 13, {"04"}));
  EXPECT_TRUE(test::AttrsShow(h.screen, 2, 66, {"04"}));
  // Help page 1 hangs below the box.
  EXPECT_TRUE(test::ScreenShows(h.screen, 15, 7,
                                {"╔" + Repeat("═", 63) + "╗",
                                 "║ These are the addresses of QUICKCFG.DAT." + std::string(22, ' ') + "║",
                                 "║ Press a key." + std::string(50, ' ') + "║", "╚" + Repeat("═", 63) + "╝"}));
}

TEST(NodeDisplayTest, NumbersBelowMinus9999TakeTheBlankAndKeepTheColumns) {
  NodeScreen h;
  h.GiveQuickCfg({{-10000, -32768, 5, -12345}});
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  EXPECT_TRUE(
      test::ScreenShows(h.screen, 3, 13, {"║ Zone: -10000 Net: -32768 Node:     5  Point: -12345║"}));
  // The sixth position is the number's, in its colour.
  EXPECT_TRUE(test::AttrsShow(h.screen, 3, 14,
                              {Repeat("0B", 7) + Repeat("0F", 6) + Repeat("0B", 6) + Repeat("0F", 6) +
                               Repeat("0B", 7) + Repeat("0F", 6) + Repeat("0B", 8) + Repeat("0F", 6) + "04"}));
}

TEST(NodeDisplayTest, LabelsAndNumbersHaveTheirColoursInBothModes) {
  for (const char* commandLine : {"", "M"}) {
    SCOPED_TRACE(commandLine);
    NodeScreen h;
    h.GiveQuickCfg({{1, 2, 3, 4}});
    ASSERT_TRUE(h.RunUntilKeysRunOut(commandLine));
    const std::string row = Repeat("0B", 7) + Repeat("0F", 6) + Repeat("0B", 6) + Repeat("0F", 6) +
                            Repeat("0B", 7) + Repeat("0F", 6) + Repeat("0B", 8) + Repeat("0F", 6);
    // Every row, the empty slots' included; the frame is red on black.
    for (int r = 3; r <= 13; ++r) EXPECT_TRUE(test::AttrsShow(h.screen, r, 13, {"04" + row + "04"}));
    EXPECT_TRUE(test::AttrsShow(h.screen, 14, 13, {Repeat("04", 54)}));
  }
}

TEST(NodeDisplayTest, PrintAddressFieldSetsOnlyTheForegroundInMonochrome) {
  struct Case {
    int mono;
    std::string attrs;  // of " Net: " and the number
    std::uint8_t after;
  };
  for (const Case& c : {Case{0, Repeat("0B", 6) + Repeat("0F", 6), 0x00},
                        Case{1, Repeat("1B", 6) + Repeat("1F", 6), 0x10}}) {
    SCOPED_TRACE(c.mono);
    test::ProgramBench h;
    Program& p = h.program;
    p.MonoMode = static_cast<std::int16_t>(c.mono);
    h.screen.SetColour(7, 1);  // a blue background the monochrome screen keeps
    h.screen.Locate(5, 10);
    PrintAddressField(p, " Net: ", 280);
    EXPECT_TRUE(test::ScreenShows(h.screen, 5, 10, {" Net:   280 "}));
    EXPECT_TRUE(test::AttrsShow(h.screen, 5, 10, {c.attrs}));
    EXPECT_EQ(h.screen.TextAttr(), c.after);
    EXPECT_EQ(h.screen.CursorRow(), 5);  // no line end
    EXPECT_EQ(h.screen.CursorCol(), 22);
  }
}

TEST(NodeDisplayTest, PrintAddressFieldFormatsInFivePositionsAndABlank) {
  struct Case {
    int number;
    const char* shown;
  };
  for (const Case& c : {Case{0, "    0 "}, Case{7, "    7 "}, Case{32767, "32767 "}, Case{-1, "   -1 "},
                        Case{-9999, "-9999 "}, Case{-10000, "-10000"}, Case{-32768, "-32768"}}) {
    SCOPED_TRACE(c.number);
    test::ProgramBench h;
    Program& p = h.program;
    h.screen.Locate(1, 1);
    PrintAddressField(p, ":", c.number);
    EXPECT_TRUE(test::ScreenShows(h.screen, 1, 1, {std::string(":") + c.shown + " "}));
  }
}

TEST(NodeDisplayTest, ShowsTheFileAsItIsAtEachVisit) {
  test::ProgramHarness h;
  h.GiveQuickCfg({{2, 280, 1, 0}});
  test::HookedKeyboard keys;
  // Norva, Node; a key leaves the first visit; Node again.
  const std::vector<int> toNode = test::KeysToSetting("Node");
  keys.Add(toNode);
  keys.Add('x');
  keys.Add(test::DownsToSetting("Node"));
  keys.Add(key::Enter);
  std::string firstVisit;
  keys.Before(toNode.size() + 1, [&] {
    firstVisit = test::RowText(h.screen, 3, 13, 66);
    h.dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({{3, 633, 10, 0}, {1, 100, 5, 7}}));
  });
  EXPECT_THROW(RunProgram("", h.screen, keys, h.files), KeyScriptExhausted);
  EXPECT_EQ(firstVisit, "║" + Row(2, 280, 1, 0) + "║");
  EXPECT_TRUE(test::ScreenShows(h.screen, 3, 13, {"║" + Row(3, 633, 10, 0) + "║", "║" + Row(1, 100, 5, 7) + "║"}));
}

TEST(NodeDisplayTest, AnyKeyGoesBackToTheSettingsMenuAndDoesNothingElse) {
  // Esc would close the settings menu, Enter reopen the node screen, Left move
  // the menu bar, Space choose Node: each is only thrown away here.
  for (int code : {int{'x'}, key::Esc, key::Enter, key::Space, key::Left, key::Home, key::F(1), key::Down,
                   key::CtrlHome}) {
    SCOPED_TRACE(code);
    NodeScreen h;
    h.GiveQuickCfg({{2, 280, 1, 0}});
    h.Keys({code});
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    EXPECT_EQ(h.keys.Consumed(), 3u);
    EXPECT_TRUE(ShowsSettingsMenu(h.screen));
    // " Norva " stays highlighted on the menu bar.
    EXPECT_TRUE(test::AttrsShow(h.screen, 1, 40, {Repeat("4F", 7)}));
    EXPECT_TRUE(test::AttrsShow(h.screen, 1, 20, {"0E0E" + Repeat("03", 9)}));
  }
}

}  // namespace
}  // namespace nv
