/*
 * Plays scripted keys into the packers menu and its parent menu and checks what they leave behind.
 * Some cases run the whole program: a control file goes in, the keys walk to the packers menu, act
 * there and save, and the resulting norva.ctl is compared as text or the screen is looked at.
 * Others fill the settings record in memory, call the menu function directly and check the screen
 * it hands control to, the record and the keys left over. Key scripts are joined from small pieces
 * in the order of pressing, and they count on a menu opening with its bar on the first item.
 */
#include "editors/packers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "editors/archive_keys.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "support/harness.h"
#include "support/screen_picture.h"

namespace nv {
namespace {

using test::ProgramHarness;

// Items of the packers menu, as the number of Down presses from item 1.
constexpr int kView = 0, kAdd = 1, kDelete = 2, kEdit = 3, kHelp = 4;

// A control file holding a PACKERS block of these lines.
std::string CtlWithPackers(const std::vector<std::string>& packers) {
  // The block is written even for an empty list, as PACKERS directly followed by ENDPACKERS, so a
  // test can start from an empty block. The lines go in as given: leading blanks and overlong
  // texts reach the program's own reader.
  std::string ctl = test::CtlLines({"ARCHIVER Pkpak -OCT -M", "PACKERS"});
  for (const std::string& line : packers) ctl += line + "\r\n";
  return ctl + "ENDPACKERS\r\n";
}

// What Save writes for an ARCHIVER line and these packers.
std::string SavedWithPackers(const std::vector<std::string>& packers) {
  std::string ctl = test::SavedCtl({"ARCHIVER Pkpak -OCT -M"});
  // An empty list leaves no trace in the saved file, not even the two block markers, so input and
  // expected output differ here.
  if (packers.empty()) return ctl;
  ctl += "PACKERS\r\n";
  for (const std::string& line : packers) ctl += line + "\r\n";
  return ctl + "ENDPACKERS\r\n";
}

// Numbers take two digits, so for n up to 99 every line is 9 characters long. The pick list test
// relies on this when it pads each entry with 26 blanks to 35 columns.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("Packer " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return lines;
}

// Runs the program from the packers menu with the given keys, then saves.
std::string SaveAfter(const std::vector<std::string>& packers, const std::vector<int>& keys,
                      const std::string& typed = "", const std::vector<int>& after = {}) {
  // The three key groups are pressed in the order keys, typed, after. Together they must end back
  // in the packers menu, because the keys that save are appended behind them and start from there.
  ProgramHarness h;
  test::GiveFiles(h, CtlWithPackers(packers));
  test::ToPackersMenu(h);
  h.keys.Add(keys);
  h.Type(typed);
  h.keys.Add(after);
  test::SaveFromSubmenu(h);
  const ProgramResult r = h.Run();
  // EXPECT rather than ASSERT, because an ASSERT cannot stand in a function that returns a value.
  // After a failed run the file is still read and compared, so one fault may report twice.
  EXPECT_EQ(r.status, 0) << r.errorText;
  return h.dir.Read("norva.ctl");
}

// The picked entry k of the pick list: k - 1 Downs and Enter.
std::vector<int> Pick(int k) {
  // Entries count from 1. Pick(1) is Enter alone and Pick(3) is Down, Down, Enter; k must be at
  // least 1, since 0 would turn into a huge vector size.
  std::vector<int> keys(static_cast<std::size_t>(k - 1), key::Down);
  keys.push_back(key::Enter);
  return keys;
}

// The first list is taken by value, so it can be extended and returned while the caller's own list
// stays as it was.
std::vector<int> Then(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using test::Repeat;

// The Downs are counted from item 1, so this fits only where the bar is there, as it is each time
// the packers menu opens. MenuItem(kDelete) is Down, Down, Enter.
std::vector<int> MenuItem(int downs) { return Then(std::vector<int>(static_cast<std::size_t>(downs), key::Down), {key::Enter}); }

TEST(PackersTest, DeleteMovesTheEntriesBehindThePickedOneUp) {
  struct Case {
    std::vector<std::string> before;
    int picked;
    std::vector<std::string> after;
  };
  // The picked entry lies in the middle, is the only one, or is the last, where nothing has to
  // move up.
  const std::vector<Case> cases = {
      {{"pkzip -ex", "lha a", "arj a -e", "pak a"}, 2, {"pkzip -ex", "arj a -e", "pak a"}},
      {{"pkzip -ex"}, 1, {}},  // the last remaining entry: no PACKERS block at all
      {{"pkzip -ex", "lha a", "arj a -e"}, 3, {"pkzip -ex", "lha a"}},
  };
  for (const Case& c : cases) {
    // For the first case the keys are Down, Down, Enter for Delete, then Down, Enter for entry 2.
    // "lha a" goes, and the two entries behind it close the gap in their old order.
    EXPECT_EQ(SaveAfter(c.before, Then(MenuItem(kDelete), Pick(c.picked))), SavedWithPackers(c.after))
        << "picked " << c.picked << " of " << c.before.size();
  }
}

// The editors run against a program whose record the test fills directly.
struct EditorProgram : test::ProgramBench {

  void SetPackers(const std::vector<std::string>& lines) {
    SettingsRecord& s = program.Settings;
    // The record counts packers from 1, so lines[0] lands in Packers[1]. Entries behind the new
    // count are not cleared here, so call this once on a fresh record, with no more than the
    // twenty lines a full list holds.
    for (std::size_t i = 0; i < lines.size(); ++i) s.Packers[i + 1].Assign(lines[i]);
    s.PackerCount = static_cast<std::int16_t>(lines.size());
  }
  // Trailing blanks are dropped so that a short literal compares equal to a stored text with
  // blanks behind it; leading blanks still count.
  std::string Packer(int i) const { return std::string(TrimRight(program.Settings.Packers[i].Text())); }
};

TEST(PackersTest, DeleteBlanksTheEntryThatFallsOffTheEnd) {
  EditorProgram e;
  e.SetPackers({"a", "b", "c", "d"});
  // Deleting entry 2 returns to the packers menu, so one more Esc is needed before PackersMenu
  // itself returns.
  e.keys.Add(Then(Then(MenuItem(kDelete), Pick(2)), {key::Esc}));
  EXPECT_EQ(PackersMenu(e.program), (Transfer{ScreenId::ArchiveStatements}));
  EXPECT_EQ(e.program.Settings.PackerCount, 3);
  EXPECT_EQ(e.Packer(2), "c");
  EXPECT_EQ(e.Packer(3), "d");
  // With "c" and "d" moved to 2 and 3, a count of 3 alone would not reveal an old "d" still
  // sitting in entry 4. The record is examined directly for that reason.
  EXPECT_FALSE(e.program.Settings.Packers[4].IsSet());
}

TEST(PackersTest, AnEmptyListAbandonsViewDeleteAndEditAtOnce) {
  EditorProgram e;
  // Were any pick list shown, it would take the final Esc and the script would run out.
  e.keys.Add(Then(Then(Then(MenuItem(kView), MenuItem(kDelete)), MenuItem(kEdit)), {key::Esc}));
  EXPECT_EQ(PackersMenu(e.program), (Transfer{ScreenId::ArchiveStatements}));
  EXPECT_EQ(e.program.Settings.PackerCount, 0);
  // The script holds 1 + 3 + 4 keys for the three choices and the Esc. None may remain, and since
  // each choice counts its Downs from item 1, the menu must have reopened there every time.
  EXPECT_EQ(e.keys.Remaining(), 0u);
}

TEST(PackersTest, EscInThePickListChangesNothing) {
  EditorProgram e;
  e.SetPackers({"a", "b"});
  // The first two Escs each close a pick list and fall back to the packers menu; only the third
  // leaves the menu. If one Esc closed both, keys meant for the menu would go unread.
  e.keys.Add(Then(Then(Then(MenuItem(kDelete), {key::Esc}), Then(MenuItem(kEdit), {key::Esc})), {key::Esc}));
  EXPECT_EQ(PackersMenu(e.program), (Transfer{ScreenId::ArchiveStatements}));
  EXPECT_EQ(e.program.Settings.PackerCount, 2);
  EXPECT_EQ(e.Packer(1), "a");
  EXPECT_EQ(e.Packer(2), "b");
}

TEST(PackersTest, AddingToNineteenGivesTwentyAndAFurtherAddDoesNothing) {
  const std::vector<std::string> nineteen = Numbered(19);
  std::vector<std::string> twenty = nineteen;
  twenty.push_back("pkzip -ex");
  // Twenty is the capacity: the entry added to nineteen goes to the end, and the nineteen before
  // it keep their order.
  EXPECT_EQ(SaveAfter(nineteen, MenuItem(kAdd), "pkzip -ex", {key::Enter}), SavedWithPackers(twenty));

  // On a full list Add opens no box: the Esc that follows leaves the packers menu.
  EditorProgram e;
  e.SetPackers(twenty);
  e.keys.Add(Then(MenuItem(kAdd), {key::Esc}));
  EXPECT_EQ(PackersMenu(e.program), (Transfer{ScreenId::ArchiveStatements}));
  EXPECT_EQ(e.program.Settings.PackerCount, 20);
  // Had a box opened on the full list, it would have taken the Esc and the menu would have asked
  // for a key the script does not have.
  EXPECT_EQ(e.keys.Remaining(), 0u);
}

TEST(PackersTest, AddThenEscOrEnterOnTheBlankFieldAddsNothing) {
  for (int leave : {key::Esc, key::Enter}) {
    // Both keys close the box when the field is blank, and the list keeps its two entries instead
    // of gaining an empty third one.
    EXPECT_EQ(SaveAfter({"pkzip -ex", "lha a"}, Then(MenuItem(kAdd), {leave})),
              SavedWithPackers({"pkzip -ex", "lha a"}))
        << "left with " << leave;
  }
  // Blanks typed are still a blank text.
  EXPECT_EQ(SaveAfter({}, MenuItem(kAdd), "   ", {key::Enter}), SavedWithPackers({}));
}

// Esc does not cancel in the edit box: once there is text in the field, it is stored just as with
// Enter.
TEST(PackersTest, AddTakesTheTextWithEscAsWithEnter) {
  for (int leave : {key::Esc, key::Enter}) {
    EXPECT_EQ(SaveAfter({"lha a"}, MenuItem(kAdd), "pkzip -ex", {leave}), SavedWithPackers({"lha a", "pkzip -ex"}));
  }
}

TEST(PackersTest, EditClearedPutsTheOldTextBackAndEditingGoesOn) {
  // Down three times and Enter choose Edit, Down and Enter pick "lha a", Ctrl-Home empties the
  // field, and the last Enter tries to leave it blank. Unlike in Add, the box then stays open.
  const std::vector<int> clearAndEnter = Then(Then(MenuItem(kEdit), Pick(2)), {key::CtrlHome, key::Enter});
  {
    ProgramHarness h;
    test::GiveFiles(h, CtlWithPackers({"pkzip -ex", "lha a"}));
    test::ToPackersMenu(h);
    h.keys.Add(clearAndEnter);
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    // The frame is at column 21 and the margin at 22, so the 35-column field starts at 23: 5
    // characters of "lha a" and 30 blanks.
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 21, {"║ lha a" + std::string(30, ' ') + " ║"}));
    EXPECT_EQ(h.screen.CursorRow(), 3);
    EXPECT_EQ(h.screen.CursorCol(), 23);  // editing again from the field's start
  }
  // The old text is there to be edited: overwriting its first letter keeps the rest.
  EXPECT_EQ(SaveAfter({"pkzip -ex", "lha a"}, clearAndEnter, "x", {key::Enter}),
            SavedWithPackers({"pkzip -ex", "xha a"}));
}

TEST(PackersTest, EditingABlankEntryThatStaysBlankLeavesTheBoxUnchanged) {
  // An empty line of the block has no old text to bring back; the box must still let go.
  EditorProgram e;
  e.SetPackers({"", "b"});
  // After Edit and entry 1, Enter must close the box so that Esc reaches the menu. A box that went
  // on editing, as it does after an old text is restored, would use up the Esc and the script
  // would run out.
  e.keys.Add(Then(Then(MenuItem(kEdit), Pick(1)), {key::Enter, key::Esc}));
  EXPECT_EQ(PackersMenu(e.program), (Transfer{ScreenId::ArchiveStatements}));
  EXPECT_EQ(e.program.Settings.PackerCount, 2);
  // The blank entry is neither filled nor removed: it still counts as one of the two.
  EXPECT_FALSE(e.program.Settings.Packers[1].IsSet());
  EXPECT_EQ(e.Packer(2), "b");
}

TEST(PackersTest, EditReplacesThePickedEntryInPlace) {
  // Typing overwrites, so the field is cleared first; otherwise letters of a longer old text could
  // remain behind the new one. The neighbours and the case of the typed text are unchanged.
  EXPECT_EQ(SaveAfter({"pkzip -ex", "lha a", "arj a"}, Then(Then(MenuItem(kEdit), Pick(2)), {key::CtrlHome}),
                      "Lha a /m", {key::Esc}),
            SavedWithPackers({"pkzip -ex", "Lha a /m", "arj a"}));
}

TEST(PackersTest, WithTwentyEntriesThePickListReachesRow23) {
  ProgramHarness h;
  test::GiveFiles(h, CtlWithPackers(Numbered(20)));
  test::ToPackersMenu(h);
  h.keys.Add(MenuItem(kView));
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  EXPECT_TRUE(test::ScreenShows(h.screen, 2, 22, {"╦" + Repeat("═", 37) + "╦"}));
  EXPECT_TRUE(test::ScreenShows(h.screen, 3, 22, {"║ Packer 01" + Repeat(" ", 26) + " ║"}));
  // Entry n stands on row n + 2, so entry 20 is on row 22 and the bottom frame on row 23.
  EXPECT_TRUE(test::ScreenShows(h.screen, 22, 22, {"║ Packer 20" + Repeat(" ", 26) + " ║"}));
  EXPECT_TRUE(test::ScreenShows(h.screen, 23, 22, {"╚" + Repeat("═", 37) + "╝"}));
  // The bar lies on entry 1 only, over the entry's own 35 columns.
  EXPECT_TRUE(test::AttrsShow(h.screen, 3, 23, {"04" + Repeat("4F", 35) + "04"}));
  EXPECT_TRUE(test::AttrsShow(h.screen, 4, 23, {"04" + Repeat("0F", 35) + "04"}));
}

TEST(PackersTest, AHotLetterPicksTheFirstEntryBeginningWithItInEitherCase) {
  const std::vector<std::string> lines = {" lead blank", "zoo a", "Arc a", "arj x"};
  struct Case {
    int key;
    std::vector<std::string> left;
  };
  // The letter both finds and picks, without Enter. With 'a' the entry "Arc a" goes and "arj x"
  // stays, because the search ignores case and takes the first match in list order.
  for (const Case& c : {Case{'a', {" lead blank", "zoo a", "arj x"}}, Case{'A', {" lead blank", "zoo a", "arj x"}},
                        Case{'Z', {" lead blank", "Arc a", "arj x"}}, Case{' ', {"zoo a", "Arc a", "arj x"}}}) {
    EXPECT_EQ(SaveAfter(lines, Then(MenuItem(kDelete), {c.key})), SavedWithPackers(c.left))
        << "key " << static_cast<char>(c.key);
  }
}

TEST(PackersTest, EntriesAreListedAsRead) {
  const std::string longLine = "pkzip -ex -a -b -c -d -e -f -g -h -i -j -k";  // 42 characters
  ProgramHarness h;
  test::GiveFiles(h, CtlWithPackers({"  pkzip -ex", "lha a /m", longLine}));
  test::ToPackersMenu(h);
  h.keys.Add(MenuItem(kView));
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  // Column 24 is the first text column, behind frame and margin, so each expected string is
  // exactly 35 wide. The long line is cut within an option: 9 characters of "pkzip -ex", eight
  // options of 3, then " -".
  EXPECT_TRUE(test::ScreenShows(h.screen, 3, 24,
                                {"  pkzip -ex" + std::string(24, ' '), "lha a /m" + std::string(27, ' '),
                                 longLine.substr(0, 35)}));
  // Viewing changes nothing; the long line keeps its first 35 characters.
  EXPECT_EQ(SaveAfter({"  pkzip -ex", "lha a /m", longLine}, Then(MenuItem(kView), {key::Enter})),
            SavedWithPackers({"  pkzip -ex", "lha a /m", longLine.substr(0, 35)}));
}

TEST(PackersTest, TheEditBoxHasMarginCellsAndTakesPathCharacters) {
  for (int mono : {0, 1}) {
    ProgramHarness h;
    test::GiveFiles(h, CtlWithPackers({}));
    test::ToPackersMenu(h);
    h.keys.Add(MenuItem(kAdd));
    h.Type("c:\\nv_x.exe -a/B");  // the underscore is refused
    ASSERT_TRUE(h.RunUntilKeysRunOut(mono ? "M" : ""));
    const std::string text = "c:\\nvx.exe -a/B";
    EXPECT_TRUE(test::ScreenShows(h.screen, 2, 21,
                                  {"╦" + Repeat("═", 37) + "╦", "║ " + text + Repeat(" ", 35 - static_cast<int>(text.size())) + " ║",
                                   "╚" + Repeat("═", 37) + "╝"}));
    // Only the two margin cells differ between the modes; the 35 field columns keep 1F in both.
    const std::string margin = mono ? "0F" : "1F";
    EXPECT_TRUE(test::AttrsShow(h.screen, 3, 21, {"04" + margin + Repeat("1F", 35) + margin + "04"})) << "mono " << mono;
    // Exactly one bell for sixteen typed characters: the colon, backslash, dot, slash, hyphen and
    // blank are all accepted without a sound, and typing goes on after the refused one.
    EXPECT_EQ(h.screen.BellCount(), 1);
  }
}

TEST(PackersTest, HelpShowsPageFourAtRowThreeUntilAKey) {
  auto start = [](ProgramHarness& h) {
    test::GiveFiles(h, CtlWithPackers({"lha a"}));
    // Six pages are supplied so that page 4 has neighbours on both sides, and showing a wrong page
    // would be noticed.
    h.dir.Write("nv_man.hlp", test::HelpFile(6));
    test::ToPackersMenu(h);
    h.keys.Add(MenuItem(kHelp));
  };
  {
    ProgramHarness h;
    start(h);
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    // A page of one line makes a box of three rows, 3 to 5. The run stops while the page is still
    // waiting for its key.
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 7, {"╔", "║ Help page 4"}));
    EXPECT_TRUE(test::ScreenShows(h.screen, 5, 7, {"╚"}));
  }
  {
    ProgramHarness h;
    start(h);
    h.Keys({'x'});
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    EXPECT_TRUE(test::ScreenShows(h.screen, 2, 34, {"╦", "║ View Packers   ║"}));
    EXPECT_EQ(h.screen.At(3, 35).attr, 0x4F);  // the menu opens at item 1 again
  }
}

TEST(ArchiveStatementsTest, ItsItemsLeadToTheirScreensAndEscToTheSettingsMenu) {
  struct Case {
    std::vector<int> keys;
    ScreenId to;
  };
  for (const Case& c : {Case{{key::Esc}, ScreenId::Settings}, Case{{key::Enter}, ScreenId::ArchiverSelection},
                        Case{{' '}, ScreenId::ArchiverSelection}, Case{{key::Down, key::Enter}, ScreenId::Packers},
                        Case{{key::End, key::Enter}, ScreenId::ArcCommandEditor}}) {
    // Each case gets a new program, so neither unread keys nor a bar position carries over. End
    // then goes straight to the last item from a bar that starts on the first.
    EditorProgram e;
    e.keys.Add(c.keys);
    EXPECT_EQ(ArchiveStatementsMenu(e.program).to, c.to);
  }
  EditorProgram e;
  e.keys.Add({' ', key::Esc});  // Space picks View, which an empty list abandons
  EXPECT_EQ(PackersMenu(e.program).to, ScreenId::ArchiveStatements);
}

TEST(ArchiveStatementsTest, TheMenuHangsFromTheSettingsMenusPlace) {
  ProgramHarness h;
  test::GiveFiles(h, "");
  test::ToArchiveStatements(h);
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  const std::string line = Repeat("═", 20);
  // Row 2, column 32 is also the settings menu's corner, so this menu is drawn exactly over it.
  // The second half therefore checks that Esc brings the old entries back.
  EXPECT_TRUE(test::ScreenShows(h.screen, 2, 32,
                                {"╦" + line + "╦", "║ Archiver           ║", "║ Packers/Endpackers ║",
                                 "║ Arc Commands       ║", "╚" + line + "╝"}));
  // Esc goes back to the settings menu.
  ProgramHarness back;
  test::GiveFiles(back, "");
  test::ToArchiveStatements(back);
  back.Keys({key::Esc});
  ASSERT_TRUE(back.RunUntilKeysRunOut());
  EXPECT_TRUE(test::ScreenShows(back.screen, 3, 33, {" Node               ", " Lock               "}));
}

}  // namespace
}  // namespace nv
