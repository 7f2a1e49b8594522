// The shell driven through the headless keyboard: the menu bar, the mailer
// selection, the settings menu and the Save/Quit dialog.
#include <gtest/gtest.h>

#include "app/main_screen.h"
#include "platform/keys.h"
#include "support/harness.h"
#include "support/screen_picture.h"

namespace nv {
namespace {

using test::AttrsShow;
using test::ScreenShows;

// The highlighted menu-bar item (1..3), judged from the colours of row 1.
int HighlightedItem(const TextScreen& s, std::uint8_t highlight = 0x4F) {
  // Stays 0 when no item has the highlight colour, a result that none of the callers expects.
  int found = 0;
  for (int item = 1; item <= 3; ++item) {
    // The items begin at columns 20, 40 and 60; the cell after each start is enough to tell its
    // colour.
    const int col = item == 1 ? 20 : item == 2 ? 40 : 60;
    if (s.At(1, col + 1).attr == highlight) {
      // More than one highlighted item is recorded as a failure here, and the scan goes on, so the
      // rightmost one is returned.
      EXPECT_EQ(found, 0) << "two items highlighted";
      found = item;
    }
  }
  return found;
}

// Gives each test a harness whose directory already holds QUICKCFG.DAT with the address 2:280/1,
// since without that file the program ends at start-up. Tests that loop over cases build their own
// harness per round, so that screen, keys and files start afresh.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { h.GiveQuickCfg({{2, 280, 1, 0}}); }
  test::ProgramHarness h;
};

TEST_F(ShellTest, MenuBarNavigation) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int highlighted;
  };
  // The bar is a ring of three: Right from item 3 gives 1 and Left from item 1 gives 3. Keys it
  // does not know leave the highlight where the earlier keys put it, which is why those cases
  // start with Right and expect 2, not the starting item.
  const std::vector<Case> cases = {
      {"start", {}, 1},
      {"Right", {key::Right}, 2},
      {"Right on Exit wraps", {key::End, key::Right}, 1},
      {"Left on Configure wraps", {key::Left}, 3},
      {"Left from Norva", {key::Right, key::Left}, 1},
      {"End", {key::End}, 3},
      {"Home", {key::End, key::Home}, 1},
      {"Up and Down are ignored", {key::Right, key::Up, key::Down}, 2},
      {"letters and function keys are ignored", {key::Right, 'x', '1', key::F(1)}, 2},
  };
  for (const Case& c : cases) {
    test::ProgramHarness run;
    run.GiveQuickCfg();
    run.keys.Add(c.keys);
    // The scripts stop without leaving the program, so the screen can be examined as the last key
    // left it.
    ASSERT_TRUE(run.RunUntilKeysRunOut()) << c.name;
    EXPECT_EQ(HighlightedItem(run.screen), c.highlighted) << c.name;
    // Moving the bar redraws only the bar: the title screen stays as it was.
    EXPECT_TRUE(ScreenShows(run.screen, 15, 30, {" Norva Manager 3.00 "})) << c.name;
  }
}

// A letter both moves the highlight and opens the box, with no Enter needed. Esc at the menu bar
// does the same as E. The frame's two ends on row 2 identify the box: 18 and 32 for Configure, 32
// and 53 for Norva, 59 and 66 for Exit.
TEST_F(ShellTest, LettersOpenTheirScreensInEitherCase) {
  struct Case {
    int key;
    int left, right;  // the columns of the opened box's frame on row 2
    int highlighted;
  };
  for (const Case& c : {Case{'c', 18, 32, 1}, Case{'C', 18, 32, 1}, Case{'n', 32, 53, 2}, Case{'N', 32, 53, 2},
                        Case{'e', 59, 66, 3}, Case{'E', 59, 66, 3}, Case{key::Esc, 59, 66, 3}}) {
    test::ProgramHarness run;
    run.GiveQuickCfg();
    run.Keys({c.key});
    ASSERT_TRUE(run.RunUntilKeysRunOut());
    EXPECT_TRUE(ScreenShows(run.screen, 2, c.left, {"╦"})) << c.key;
    EXPECT_TRUE(ScreenShows(run.screen, 2, c.right, {"╦"})) << c.key;
    EXPECT_EQ(HighlightedItem(run.screen), c.highlighted) << c.key;
  }
}

TEST_F(ShellTest, EnterOpensTheHighlightedItem) {
  // Right moves the bar from Configure to Norva, so Enter must open the settings menu, whose first
  // entry is Node.
  h.Keys({key::Right, key::Enter});
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  EXPECT_TRUE(ScreenShows(h.screen, 3, 33, {" Node               "}));
}

TEST_F(ShellTest, EscInTheDialogLeavesExitHighlightedAndEnterReopensIt) {
  // The first Esc opens the dialog from the menu bar and the second closes it, so the highlight
  // ends on Exit although Right had put it on Norva.
  h.Keys({key::Right, key::Esc, key::Esc});
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  EXPECT_EQ(HighlightedItem(h.screen), 3);
  EXPECT_TRUE(ScreenShows(h.screen, 3, 59, {"░░░░░░░░"}));  // the dialog is gone
  test::ProgramHarness again;
  again.GiveQuickCfg();
  again.Keys({key::Right, key::Esc, key::Esc, key::Enter});
  ASSERT_TRUE(again.RunUntilKeysRunOut());
  EXPECT_TRUE(ScreenShows(again.screen, 2, 59, {"╦══════╦", "║ Save ║", "║ Quit ║", "╚══════╝"}));
}

TEST_F(ShellTest, EveryScreenLeavesTheMainScreenRestored) {
  // Configure, Norva and Exit, each left with Esc: only their own item stays highlighted.
  for (int k : {'C', 'N', 'E'}) {
    test::ProgramHarness run;
    run.GiveQuickCfg();
    run.Keys({k, key::Esc});
    ASSERT_TRUE(run.RunUntilKeysRunOut());
    test::ProgramHarness fresh;
    fresh.GiveQuickCfg();
    // Reaches the same item by moving the bar alone, without opening anything. Home, Right and End
    // give items 1, 2 and 3, so the two pictures may differ only if the closed screen left
    // something behind.
    fresh.Keys({k == 'C' ? key::Home : k == 'N' ? key::Right : key::End});
    ASSERT_TRUE(fresh.RunUntilKeysRunOut());
    EXPECT_EQ(test::GoldenPicture(run.screen), test::GoldenPicture(fresh.screen)) << static_cast<char>(k);
  }
}

TEST_F(ShellTest, MonochromeBarColours) {
  h.Keys({key::Right});
  ASSERT_TRUE(h.RunUntilKeysRunOut("M"));
  // Hot letters yellow, the rest cyan, the highlight bright white, all on black.
  EXPECT_TRUE(AttrsShow(h.screen, 1, 20, {"0E0E0303030303030303"}));
  // Right has moved the highlight here, so even the hot letter is bright white and no longer
  // yellow.
  EXPECT_TRUE(AttrsShow(h.screen, 1, 40, {"0F0F0F0F0F0F0F"}));
  EXPECT_TRUE(AttrsShow(h.screen, 15, 30, {"0F0F0F"}));  // the title without its background
  // The colour must be passed in, because the default 0x4F is the highlight of the colour screen
  // and the bar is 0x0F in monochrome.
  EXPECT_EQ(HighlightedItem(h.screen, 0x0F), 2);
}

// The choice reaches NVM.CFG when it is made, with no Save: the scripts end back at the menu bar.
// Enter takes the entry under the bar, but Space takes the first one: after the same 'C' and Down,
// Enter stores 2 and Space stores 1.
TEST_F(ShellTest, MailerChoiceIsStoredAtOnce) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string nvmCfg;
  };
  const std::vector<Case> cases = {
      {"Binkley", {'C', key::Down, key::Enter}, std::string("\x20\x32\x20\x0D\x0A")},
      {"D'Bridge", {'C', key::End, key::Enter}, " 3 \r\n"},
      {"Space chooses Front Door", {'C', key::Down, ' '}, " 1 \r\n"},
      {"Esc stores nothing", {'C', key::Down, key::Esc}, " 2 \r\n"},
  };
  for (const Case& c : cases) {
    test::ProgramHarness run;
    run.GiveQuickCfg();
    // Starting from 2 lets the Esc case show that the file is left alone, and gives the choices of
    // 1 and 3 something to replace.
    run.dir.Write("NVM.CFG", " 2 \r\n");
    run.keys.Add(c.keys);
    ASSERT_TRUE(run.RunUntilKeysRunOut()) << c.name;
    EXPECT_EQ(run.dir.Read("NVM.CFG"), c.nvmCfg) << c.name;
    EXPECT_EQ(HighlightedItem(run.screen), 1) << c.name;
    EXPECT_TRUE(ScreenShows(run.screen, 3, 18, {"░░░░░░░░░░░░░░░"})) << c.name;  // the list is gone
  }
}

TEST_F(ShellTest, FrontDoorKeepsOutboundPathClosed) {
  // OutboundPath with Front Door: the menu is drawn again with entry 1 under the bar.
  h.OpenSetting("OutboundPath");
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  // Row 3 is the first entry of the menu, and 4F is the colour of the bar. The fixture has no
  // NVM.CFG, so the mailer is Front Door by default.
  EXPECT_TRUE(AttrsShow(h.screen, 3, 33, {"4F4F4F"}));
  EXPECT_TRUE(ScreenShows(h.screen, 2, 32, {"╦════════════════════╦"}));
}

TEST_F(ShellTest, TheSettingsMenuAlwaysReopensAtItsFirstEntry) {
  // Each key script ends in the settings menu; the screen must be the one a
  // fresh N shows: the clean main screen, " Norva " highlighted, the list with
  // entry 1 under the bar.
  struct Case {
    const char* name;
    const char* nvmCfg;
    std::vector<int> keys;
  };
  // The middle scripts end on a setting the chosen mailer closes, 1 being Front Door and 2
  // Binkley. The last two go into a real screen and out again with one more key, so both ways back
  // to the menu are covered.
  const std::vector<Case> cases = {
      {"Esc, then Enter at the menu bar", " 1 \r\n", {'N', key::Esc, key::Enter}},
      {"OutboundPath with Front Door", " 1 \r\n", test::KeysToSetting("OutboundPath")},
      {"PacketSize with Binkley", " 2 \r\n", test::KeysToSetting("PacketSize")},
      {"after the Lock switch", " 1 \r\n", test::KeysToSetting("Lock", {key::Esc})},
      {"after the node screen", " 1 \r\n", test::KeysToSetting("Node", {'x'})},
  };
  for (const Case& c : cases) {
    test::ProgramHarness run;
    run.GiveQuickCfg({{2, 280, 1, 0}});
    run.dir.Write("NVM.CFG", c.nvmCfg);
    // Help for topics 1 and 2 is supplied for the node and lock screens that the last two scripts
    // visit.
    run.dir.Write("nv_man.hlp", test::HelpFileBytes({{1, {"Node help."}}, {2, {"Lock help."}}}));
    run.keys.Add(c.keys);
    ASSERT_TRUE(run.RunUntilKeysRunOut()) << c.name;
    // Shows that the whole script was used up, so the picture below belongs to its end and not to
    // some earlier halt.
    EXPECT_EQ(run.keys.Consumed(), c.keys.size()) << c.name;
    test::ProgramHarness fresh;
    fresh.GiveQuickCfg();
    fresh.Keys({'N'});
    ASSERT_TRUE(fresh.RunUntilKeysRunOut());
    EXPECT_EQ(test::GoldenPicture(run.screen), test::GoldenPicture(fresh.screen)) << c.name;
  }
}

TEST_F(ShellTest, SpaceInTheSettingsMenuOpensTheNodeScreen) {
  h.dir.Write("nv_man.hlp", test::HelpFileBytes({{1, {"Node help."}}}));
  // Down moves the bar off Node, yet Space still opens the node screen: in this menu too, Space
  // takes the first entry rather than the one under the bar.
  h.Keys({'N', key::Down, key::Space});
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  EXPECT_TRUE(ScreenShows(h.screen, 3, 13, {"║ Zone:     2  Net:   280  Node:     1  Point:     0 ║"}));
}

// Quit leaves norva.ctl byte for byte as it was, including lines the program does not understand.
// NVM.CFG still changes to 2, because the mailer was stored at the moment of choice and Quit does
// not take it back.
TEST_F(ShellTest, QuitWritesNothing) {
  const std::string ctl = "; hand-written\r\nlogpath c:\\log\r\nUNKNOWN LINE\r\n";
  h.dir.Write("norva.ctl", ctl);
  h.Keys({'C', key::Down, key::Enter, 'E', key::Down, key::Enter});
  const ProgramResult r = h.Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(h.dir.Read("norva.ctl"), ctl);
  EXPECT_EQ(h.dir.Read("NVM.CFG"), " 2 \r\n");
}

// The file is written anew from the settings, not patched. The comment and the unknown line
// disappear, "logpath" becomes upper case while its value keeps its case, and "LOCK yes" shrinks
// to "LOCK". LOCK also moves ahead of LOGPATH, since the writer follows its own order and not that
// of the file read.
TEST_F(ShellTest, SaveWithoutEditsRewritesTheFileInTheWritersFormat) {
  h.dir.Write("norva.ctl", "; hand-written\r\nlogpath c:\\log\r\nUNKNOWN LINE\r\nLOCK yes\r\n");
  h.Keys({'E', key::Enter});
  const ProgramResult r = h.Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(h.dir.Read("norva.ctl"),
            "; Norva.ctl generated by Norva Manager 3.00\r\n"
            "NODE 2:280/1\r\n"
            "LOCK\r\n"
            "LOGPATH c:\\log\r\n");
}

TEST_F(ShellTest, SaveCreatesAMissingControlFile) {
  // Esc opens the dialog from the menu bar, so a Save takes just two keys.
  h.Keys({key::Esc, ' '});  // Space chooses Save
  EXPECT_EQ(h.Run().status, 0);
  EXPECT_EQ(h.dir.Read("norva.ctl"), "; Norva.ctl generated by Norva Manager 3.00\r\nNODE 2:280/1\r\n");
}

TEST_F(ShellTest, TheProgramEndsOnABlankScreenInWhiteOnBlack) {
  // 1 leaves by Save and 2 by Quit, which needs one Down more; both must clear the screen alike.
  for (int choice : {1, 2}) {
    test::ProgramHarness run;
    run.GiveQuickCfg();
    // Opens and closes the settings menu first, so the final blank screen is checked after boxes
    // have been drawn over it.
    run.Keys({'N', key::Esc, 'E'});
    if (choice == 2) run.Keys({key::Down});
    run.Keys({key::Enter});
    EXPECT_EQ(run.Run().status, 0);
    for (int row = 1; row <= 25; ++row) {
      // ASSERT ends the test at the first wrong cell, which spares up to 2000 messages for one
      // uncleared screen.
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(run.screen.At(row, col), (Cell{' ', 0x0F})) << row << "," << col;
    }
    EXPECT_EQ(run.screen.CursorRow(), 1);
    EXPECT_EQ(run.screen.CursorCol(), 1);
    EXPECT_EQ(run.keys.Remaining(), 0u);
  }
}

// Inside the dialog the first letters of Save and Quit choose nothing. The E opens it silently,
// then S and Q each ring once, making 2.
TEST_F(ShellTest, DialogKeysRingTheBell) {
  h.Keys({'E', 'S', 'Q'});
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  EXPECT_EQ(h.screen.BellCount(), 2);
}

TEST_F(ShellTest, ALongSessionRunsInConstantStack) {
  // Each visit returns to the dispatch loop; were screens calling each other,
  // a hundred thousand visits would overflow the stack.
  for (int i = 0; i < 50000; ++i) h.Keys({'N', key::Esc, 'C', key::Esc});
  // Leaves by Quit, so the status 0 below shows that the program came through all rounds and ended
  // in the normal way.
  h.Keys({'E', key::Down, key::Enter});
  EXPECT_EQ(h.Run().status, 0);
}

}  // namespace
}  // namespace nv
