/*
 * Runs the same checks over a table of yes/no switches, each with a small screen of a state entry
 * and a Help entry. A run starts a program whose key script already opens the switch; a test
 * appends its own keys. It then either lets the script run out and examines the screen the program
 * is waiting on, or adds the keys that save, runs to the end and reads norva.ctl. The first test
 * ties the table to the settings catalogue, so the loops cover each switch there.
 */
#include "editors/switches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "config/settings_catalogue.h"
#include "platform/file_system.h"
#include "platform/text_lines.h"
#include "platform/keys.h"
#include "support/harness.h"
#include "support/screen_picture.h"

namespace nv {
namespace {

using test::Repeat;

struct Switch {
  const char* name;  // as the settings menu shows it
  // The three texts must have the same length, right - left - 1, because they fill the box from
  // frame to frame. For Lock that is 49 - 36 - 1 = 12.
  std::string noText, yesText, helpText;
  int left, right;
  int helpPage;
  // The spelling expected in the saved file; the searches in these tests are case-sensitive.
  std::string keyword;
};

// The rows stand in catalogue order, which the first test compares, and the Lock test takes its
// row by index 0.
const std::vector<Switch> kSwitches = {
    {"Lock", " Lock -  No ", " Lock - Yes ", " Help       ", 36, 49, 2, "LOCK"},
    {"ZoneStrip", " ZoneStrip -  No ", " ZoneStrip - Yes ", " Help            ", 34, 52, 5, "ZONESTRIP"},
    {"UseLog", " UseLog -  No ", " UseLog - Yes ", " Help         ", 35, 50, 10, "USELOG"},
};

// A program with a help file, its key script opening the switch s.
struct SwitchRun : test::ProgramHarness {
  explicit SwitchRun(const Switch& s, const std::string& controlFile = "") {
    GiveQuickCfg({{2, 280, 1, 0}});
    if (!controlFile.empty()) dir.Write("norva.ctl", controlFile);
    // Each switch's page says whose it is.
    std::map<int, std::vector<std::string>> pages;
    // Every page names its switch, so opening another switch's page shows up as a wrong text.
    for (const Switch& each : kSwitches) pages[each.helpPage] = {std::string(each.name) + " help."};
    dir.Write("nv_man.hlp", test::HelpFileBytes(pages));
    // The opening keys are queued here, before anything a test adds, so a test's first key already
    // goes to the switch screen.
    OpenSetting(s.name);
  }
  // Esc out of the switch and the settings menu, Esc at the menu bar, Save.
  void Save() { Keys({key::Esc, key::Esc, key::Esc, key::Enter}); }
  // Meaningful only after Save() and a finished Run(), since the saved file is what it reads.
  std::vector<std::string> SavedLines() { return SplitTextLines(dir.Read("norva.ctl")); }
};

// The switch's box with item1 under the bar and the Help item below it.
::testing::AssertionResult ShowsSwitch(const TextScreen& screen, const Switch& s, const std::string& item1,
                                       const std::string& bar = "4F") {
  const int inner = s.right - s.left - 1;
  if (auto r = test::ScreenShows(screen, 2, s.left,
                                 {"╦" + Repeat("═", inner) + "╦", "║" + item1 + "║", "║" + s.helpText + "║",
                                  "╚" + Repeat("═", inner) + "╝"});
      !r) {
    return r;
  }
  // Frame and Help entry have fixed colours, so bar describes only the state entry. A bar resting
  // on Help fails here even when the texts are right.
  return test::AttrsShow(screen, 2, s.left,
                         {"04" + Repeat("04", inner) + "04", "04" + Repeat(bar, inner) + "04",
                          "04" + Repeat("0F", inner) + "04", Repeat("04", inner + 2)});
}

::testing::AssertionResult ShowsSettingsMenu(const TextScreen& screen) {
  // The bar is expected on Node, the first entry, whichever switch was left: the settings menu
  // does not return to the entry it was opened from.
  if (auto r = test::ScreenShows(screen, 3, 32, {"║ Node               ║", "║ Lock               ║"}); !r) return r;
  return test::AttrsShow(screen, 3, 33, {Repeat("4F", 20)});
}

// Compares whole lines, so "LOCK yes, please" does not pass for the bare "LOCK".
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// No line of the file begins with the keyword.
bool HasNoKeywordLine(const std::vector<std::string>& lines, const std::string& keyword) {
  return std::none_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(keyword); });
}

// The tests below go through every switch of the settings catalogue.
TEST(YesNoSwitchTest, EverySwitchOfTheCatalogueHasItsCase) {
  std::vector<std::string_view> tested, switches;
  for (const Switch& s : kSwitches) tested.push_back(s.name);
  for (const Setting& s : kSettings) {
    if (s.kind == SettingKind::Switch) switches.push_back(s.Name());
  }
  // Order counts as well as content. A switch added to the catalogue fails here until it has a row
  // in the table.
  EXPECT_EQ(tested, switches);
}

TEST(YesNoSwitchTest, OpensWithTheStateOnTheBarInBothModes) {
  for (const Switch& s : kSwitches) {
    SCOPED_TRACE(s.name);
    // The first character decides the expected bar colour: an empty command line begins with its
    // terminator, which is false and gives 4F, while "M" gives 70.
    for (const char* commandLine : {"", "M"}) {
      SwitchRun h(s);
      ASSERT_TRUE(h.RunUntilKeysRunOut(commandLine));
      // Monochrome shows the bar in inverse video.
      EXPECT_TRUE(ShowsSwitch(h.screen, s, s.noText, *commandLine ? "70" : "4F"));
      // " Norva " stays highlighted.
      EXPECT_EQ(test::RowText(h.screen, 1, 40, 46), " Norva ");
    }
  }
}

TEST(YesNoSwitchTest, EachChoiceFlipsTheStateAndReopensOnTheStateEntry) {
  for (const Switch& s : kSwitches) {
    SCOPED_TRACE(s.name);
    // Starting from No, one flip gives Yes, two give No, three give Yes. Repeated Enter works only
    // because the bar is back on the state entry after each flip.
    for (int flips = 1; flips <= 3; ++flips) {
      SwitchRun h(s);
      for (int i = 0; i < flips; ++i) h.Keys({key::Enter});
      ASSERT_TRUE(h.RunUntilKeysRunOut());
      EXPECT_TRUE(ShowsSwitch(h.screen, s, flips % 2 ? s.yesText : s.noText)) << flips << " flips";
    }
    // Space chooses the state entry too; Down then Up comes back to it.
    SwitchRun h(s);
    // Space flips to Yes; Down and Up then move the bar to Help and back without flipping again.
    h.Keys({key::Space, key::Down, key::Up});
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    EXPECT_TRUE(ShowsSwitch(h.screen, s, s.yesText));
  }
}

TEST(YesNoSwitchTest, SavedStateWritesTheBareKeywordOrNoLine) {
  struct Case {
    std::vector<int> keys;  // in the switch screen, before Esc
    bool yes;
  };
  for (const Switch& s : kSwitches) {
    for (const Case& c : {Case{{}, false}, Case{{key::Enter}, true}, Case{{key::Enter, key::Enter}, false},
                          Case{{key::Space, key::Space, key::Space}, true}}) {
      SCOPED_TRACE(std::string(s.name) + " after " + std::to_string(c.keys.size()) + " flips");
      SwitchRun h(s);
      h.keys.Add(c.keys);
      h.Save();
      ASSERT_EQ(h.Run().status, 0) << h.result.errorText;
      const auto lines = h.SavedLines();
      if (c.yes) {
        EXPECT_TRUE(HasLine(lines, s.keyword));
        // HasLine is also satisfied by two equal lines, so the count makes sure that the keyword
        // is written once.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(s.keyword); }), 1);
      } else {
        EXPECT_TRUE(HasNoKeywordLine(lines, s.keyword));
      }
    }
  }
}

TEST(YesNoSwitchTest, EscLeavesTheStateAndGoesBackToTheSettingsMenu) {
  std::string allYes;
  // All three keywords are loaded together, so each switch has to pick out its own line among the
  // others.
  for (const Switch& s : kSwitches) allYes += s.keyword + "\r\n";
  for (const Switch& s : kSwitches) {
    for (bool yes : {false, true}) {
      SCOPED_TRACE(std::string(s.name) + (yes ? " yes" : " no"));
      {
        SwitchRun h(s, yes ? allYes : "");
        h.Keys({key::Esc});
        ASSERT_TRUE(h.RunUntilKeysRunOut());
        EXPECT_TRUE(ShowsSettingsMenu(h.screen));
      }
      // The run above ended inside the settings menu to show the screen. Saving needs a second
      // program with its own script.
      SwitchRun h(s, yes ? allYes : "");
      h.Save();  // Esc at once
      ASSERT_EQ(h.Run().status, 0) << h.result.errorText;
      const auto lines = h.SavedLines();
      EXPECT_EQ(HasLine(lines, s.keyword), yes);
      if (!yes) {
        // The stricter check for No: a keyword with text behind it would escape the whole-line
        // comparison above.
        EXPECT_TRUE(HasNoKeywordLine(lines, s.keyword));
      }
    }
  }
}

TEST(YesNoSwitchTest, HelpThenAnyKeyShowsTheSameSwitchAgain) {
  for (const Switch& s : kSwitches) {
    SCOPED_TRACE(s.name);
    const std::string helpLine = std::string(s.name) + " help.";
    // Flip to Yes, then Help: the page hangs from row 6.
    SwitchRun h(s);
    h.Keys({key::Enter, key::Down, key::Enter});
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    // The switch's box takes rows 2 to 5, so the page starts right below it. Its inner width is
    // 63, one blank and 62 for the text: "Lock help." has 10 characters and gets 52 blanks.
    EXPECT_TRUE(test::ScreenShows(h.screen, 6, 7,
                                  {"╔" + Repeat("═", 63) + "╗", "║ " + helpLine + std::string(62 - helpLine.size(), ' ') + "║",
                                   "╚" + Repeat("═", 63) + "╝"}));

    // Any key, an extended one too, brings back the switch as it was, and
    // nothing of the help page.
    for (int code : {int{'x'}, key::Esc, key::Enter, key::F(1)}) {
      SCOPED_TRACE(code);
      SwitchRun again(s);
      // The last key may only close the page. Were Enter passed on it could flip the state back to
      // No, and Esc would leave the switch; both would break the check for Yes.
      again.Keys({key::Enter, key::Down, key::Enter, code});
      ASSERT_TRUE(again.RunUntilKeysRunOut());
      EXPECT_TRUE(ShowsSwitch(again.screen, s, s.yesText));
      // Row 7 held the page's text. Columns 7 to 20 lie left of every switch's box, so background
      // must be visible there again.
      EXPECT_EQ(test::RowText(again.screen, 7, 7, 20), Repeat("░", 14));
    }
  }
}

TEST(YesNoSwitchTest, LockLineWithTextAfterItShowsYesAndIsSavedBare) {
  const Switch& lock = kSwitches[0];
  {
    SwitchRun h(lock, "; my settings\r\nLOCK yes, please\r\n");
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    EXPECT_TRUE(ShowsSwitch(h.screen, lock, " Lock - Yes "));
  }
  // The keyword is in mixed case here. Since a switch that is No writes no line, finding LOCK in
  // the saved file shows that this spelling was read too.
  SwitchRun h(lock, "; my settings\r\nLock yes, please\r\n");
  h.Save();
  ASSERT_EQ(h.Run().status, 0) << h.result.errorText;
  const auto lines = h.SavedLines();
  EXPECT_TRUE(HasLine(lines, "LOCK"));
  // Both spellings are counted, so the line as it was read cannot survive beside the new bare one.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("LOCK") || l.starts_with("Lock"); }), 1);
}

}  // namespace
}  // namespace nv
