/*
 * Drives the archiver menus with scripted keys and checks two results: the screen picture at a
 * chosen moment, and the control file written on saving. The small helpers each queue the keys for
 * one step, from the archive statements menu to an archiver's command menu and then to a
 * ready-made command or the own entry field. They count key presses from the top item, so each
 * must be called while its own menu is the one in front. A harness is run once, either until its
 * keys run out, to look at the screen, or to the end through Saved; tests that need both build a
 * second one.
 */
#include "editors/archivers.h"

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

enum class Editor { Pack, Unpack };

using test::Repeat;

// From the archive statements menu into the ArchiverList of an editor.
void OpenEditor(ProgramHarness& h, Editor editor) {
  // The pack editor is the first item of the menu and the unpack editor the third. The count holds
  // only with the bar on the first item, which is also where it stands after Esc from an editor.
  if (editor == Editor::Pack) {
    h.Keys({key::Enter});
  } else {
    h.Keys({key::Down, key::Down, key::Enter});
  }
}

// Picks archiver 1..7 (or 8, Help) in the ArchiverList.
void PickArchiver(ProgramHarness& h, int archiver) {
  // The list opens at Arc, so archiver n needs n - 1 presses: Zip, number 6, takes five Downs and
  // then Enter.
  for (int i = 1; i < archiver; ++i) h.Keys({key::Down});
  h.Keys({key::Enter});
}

// After this the ArchiverList is in front again, so another PickArchiver or SaveFromSubmenu can
// follow directly.
void ReadyMade(ProgramHarness& h) { h.Keys({key::Enter}); }
// Opens the entry field under the ready-made command. Leaving that field leads back to the command
// menu, not to the list, so one more Esc is needed before SaveFromSubmenu.
void OwnEntry(ProgramHarness& h) { h.Keys({key::Down, key::Enter}); }

// A program started on this control file and brought to one archiver's command menu.
void ToCommandMenu(ProgramHarness& h, const std::string& ctl, Editor editor, int archiver) {
  test::GiveFiles(h, ctl);
  test::ToArchiveStatements(h);
  OpenEditor(h, editor);
  PickArchiver(h, archiver);
}

// Runs the queued keys to the program's end, so it must come last, after the keys that save. A
// non-zero status is reported with the program's error text, but the file is still read and
// compared.
std::string Saved(ProgramHarness& h) {
  const ProgramResult r = h.Run();
  EXPECT_EQ(r.status, 0) << r.errorText;
  return h.dir.Read("norva.ctl");
}

// What one archiver offers: pack and unpack are the menu items padded to the 16 cells between the
// borders, packLine and unpackLine the lines expected in the saved file. The pack lines share one
// keyword, while each unpack line has its archiver's own.
struct Offered {
  int archiver;
  const char* pack;
  const char* unpack;
  const char* packLine;
  const char* unpackLine;
};
// Kept in the order of the ArchiverList. The unpack test also takes the order of the saved lines
// from here, so moving a row changes what it expects.
const std::vector<Offered> kOffered = {
    {1, " Pak m -C       ", " Pak e /WA      ", "Archiver Pak m -C", "ARC Pak e /WA"},
    {2, " Arj m jm       ", " Arj e          ", "Archiver Arj m jm", "ARJ Arj e"},
    {3, " Lha m          ", " Lha E /M       ", "Archiver Lha m", "LHARC Lha E /M"},
    {4, " Pak m          ", " Pak e /WA      ", "Archiver Pak m", "PAK Pak e /WA"},
    {5, " Pkpak -OCT -M  ", " Pkunpak /R     ", "Archiver Pkpak -OCT -M", "PKPAK Pkunpak /R"},
    {6, " Pkzip /mex     ", " Pkunzip /ON    ", "Archiver Pkzip /mex", "ZIP Pkunzip /ON"},
    {7, " Zoo mh         ", " Zoo EO         ", "Archiver Zoo mh", "ZOO Zoo EO"},
};

TEST(ArchiversTest, EachArchiverOffersItsCommandsInBothMenus) {
  // Arc and Pak are both offered " Pak e /WA      ".
  for (const Offered& o : kOffered) {
    for (Editor editor : {Editor::Pack, Editor::Unpack}) {
      ProgramHarness h;
      ToCommandMenu(h, "", editor, o.archiver);
      ASSERT_TRUE(h.RunUntilKeysRunOut());
      const std::string item = editor == Editor::Pack ? o.pack : o.unpack;
      EXPECT_TRUE(test::ScreenShows(h.screen, 2, 35,
                                    {"╦" + Repeat("═", 16) + "╦", "║" + item + "║", "║ Enter your own ║",
                                     "╚" + Repeat("═", 16) + "╝"}))
          << "archiver " << o.archiver;
      // Two hex digits per cell: the bar covers all 16 cells of the ready-made command, which
      // shows that the menu opens on its first item.
      EXPECT_TRUE(test::AttrsShow(h.screen, 3, 36, {Repeat("4F", 16)}));
    }
  }
}

TEST(ArchiversTest, ReadyMadePackCommandsAreSavedAfterTheMixedCaseKeyword) {
  for (const Offered& o : kOffered) {
    ProgramHarness h;
    // The file starts with an upper-case line holding another command, so the test also shows that
    // the old line is replaced and not joined by a second one.
    ToCommandMenu(h, test::CtlLines({"ARCHIVER old"}), Editor::Pack, o.archiver);
    ReadyMade(h);
    test::SaveFromSubmenu(h);
    EXPECT_EQ(Saved(h), test::SavedCtl({o.packLine}));
  }
}

TEST(ArchiversTest, ReadyMadeUnpackCommandsAreSavedUnderTheirOwnKeywords) {
  ProgramHarness h;
  test::GiveFiles(h, "");
  test::ToArchiveStatements(h);
  OpenEditor(h, Editor::Unpack);
  // All seven are set in one run. Each pass relies on the list opening at Arc again, since
  // PickArchiver counts from there.
  for (const Offered& o : kOffered) {
    PickArchiver(h, o.archiver);  // a ready-made command goes back to the list
    ReadyMade(h);
  }
  test::SaveFromSubmenu(h);
  std::string expected = test::SavedCtl({});
  // Arc and Pak share one command, yet each must get a line of its own: ARC Pak e /WA and PAK Pak
  // e /WA.
  for (const Offered& o : kOffered) expected += std::string(o.unpackLine) + "\r\n";
  EXPECT_EQ(Saved(h), expected);
}

TEST(ArchiversTest, ArcsReadyMadeCommandsGiveTheDocumentedLines) {
  ProgramHarness h;
  test::GiveFiles(h, "");
  test::ToArchiveStatements(h);
  OpenEditor(h, Editor::Pack);
  PickArchiver(h, 1);
  ReadyMade(h);
  h.Keys({key::Esc});  // back to the archive statements menu
  OpenEditor(h, Editor::Unpack);
  PickArchiver(h, 1);
  ReadyMade(h);
  test::SaveFromSubmenu(h);
  EXPECT_EQ(Saved(h), test::SavedCtl({"Archiver Pak m -C", "ARC Pak e /WA"}));
}

TEST(ArchiversTest, SpacePicksItemOneAndLettersRingTheBell) {
  ProgramHarness h;
  test::GiveFiles(h, "");
  test::ToArchiveStatements(h);
  // The letters fall in two different menus, 'a' in the ArchiverList and 'p' in Arc's command
  // menu. Neither may move the bar or choose anything, or the blanks after them would pick
  // something else.
  h.Keys({' ', 'a', ' ', 'p', ' '});  // Archiver, Arc, the ready-made command
  h.Keys({key::Esc, key::Down, key::Down, key::Enter, ' ', ' '});
  test::SaveFromSubmenu(h);
  EXPECT_EQ(Saved(h), test::SavedCtl({"Archiver Pak m -C", "ARC Pak e /WA"}));
  EXPECT_EQ(h.screen.BellCount(), 2);
}

TEST(ArchiversTest, AnUpperCaseArchiverLineIsRewrittenInMixedCaseWhenAccepted) {
  const std::string ctl = test::CtlLines({"ARCHIVER pkpak -oct -m"});
  {
    ProgramHarness h;
    // The pack command is a single setting, so Arc's own entry shows the pkpak line. Other tests
    // reach the same line through Arj or Zip.
    ToCommandMenu(h, ctl, Editor::Pack, 1);
    OwnEntry(h);
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    EXPECT_TRUE(test::ScreenShows(h.screen, 2, 34,
                                  {"╦" + Repeat("═", 17) + "╦", "║ pkpak -oct -m   ║", "╚" + Repeat("═", 17) + "╝"}));
  }
  ProgramHarness h;
  ToCommandMenu(h, ctl, Editor::Pack, 1);
  OwnEntry(h);
  h.Keys({key::Enter, key::Esc});  // the own entry returns to the command menu
  test::SaveFromSubmenu(h);
  EXPECT_EQ(Saved(h), test::SavedCtl({"Archiver pkpak -oct -m"}));
}

TEST(ArchiversTest, AnOwnPackCommandHasFifteenCharacters) {
  // Character 25 of a line read from the file is not shown and is lost on acceptance.
  {
    ProgramHarness h;
    // "Archiver " takes 9 characters and the field 15, which makes 24: "pkpak -oct -m -" fits and
    // "xyz" is cut off.
    ToCommandMenu(h, test::CtlLines({"Archiver pkpak -oct -m -xyz"}), Editor::Pack, 2);
    OwnEntry(h);
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 34, {"║ pkpak -oct -m - ║"}));
  }
  {
    ProgramHarness h;
    ToCommandMenu(h, test::CtlLines({"Archiver pkpak -oct -m -xyz"}), Editor::Pack, 2);
    OwnEntry(h);
    // The first Esc leaves the field and accepts what it holds, as Enter would; the second leaves
    // the command menu.
    h.Keys({key::Esc, key::Esc});
    test::SaveFromSubmenu(h);
    EXPECT_EQ(Saved(h), test::SavedCtl({"Archiver pkpak -oct -m -"}));
  }
  // Typing stops at the field's end; a full stop is not a command character.
  ProgramHarness h;
  ToCommandMenu(h, "", Editor::Pack, 6);
  OwnEntry(h);
  // Without the full stop, "pkzipexe -a -ex" is exactly 15 characters, so the rest, " -xyz", no
  // longer fits.
  h.Type("pkzip.exe -a -ex -xyz");
  h.Keys({key::Enter, key::Esc});
  test::SaveFromSubmenu(h);
  EXPECT_EQ(Saved(h), test::SavedCtl({"Archiver pkzipexe -a -ex"}));
}

TEST(ArchiversTest, TwoBlanksAfterAnUnpackKeywordAreKept) {
  const std::string ctl = test::CtlLines({"ZIP  pkunzip -o"});
  {
    ProgramHarness h;
    ToCommandMenu(h, ctl, Editor::Unpack, 6);
    OwnEntry(h);
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    // One blank belongs to the keyword and the second is the first character of the field. Margin,
    // 11 characters of text, 9 free cells and margin make the 22 inside the box.
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 32, {"║  pkunzip -o" + Repeat(" ", 10) + "║"}));
  }
  ProgramHarness h;
  ToCommandMenu(h, ctl, Editor::Unpack, 6);
  OwnEntry(h);
  h.Keys({key::Enter, key::Esc});
  test::SaveFromSubmenu(h);
  EXPECT_EQ(Saved(h), test::SavedCtl({"ZIP  pkunzip -o"}));
}

TEST(ArchiversTest, ALongUnpackCommandIsShownByItsFirstTwentyCharacters) {
  const std::string ctl = test::CtlLines({"LHARC lha e /m /x /y /z /abc"});
  {
    ProgramHarness h;
    ToCommandMenu(h, ctl, Editor::Unpack, 3);
    OwnEntry(h);
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    // "lha e /m /x /y /z /a" is 20 characters, so "bc" falls outside the field.
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 32, {"║ lha e /m /x /y /z /a ║"}));
  }
  ProgramHarness h;
  ToCommandMenu(h, ctl, Editor::Unpack, 3);
  OwnEntry(h);
  // Merely opening the field and leaving it by Esc shortens the stored command to the 20
  // characters shown.
  h.Keys({key::Esc, key::Esc});
  test::SaveFromSubmenu(h);
  EXPECT_EQ(Saved(h), test::SavedCtl({"LHARC lha e /m /x /y /z /a"}));
}

TEST(ArchiversTest, AnOwnUnpackCommandFollowsTheKeywordAndOneBlank) {
  // The keyword is the archiver's own, whatever the case of the line read.
  for (const char* read : {"", "zoo  Zoo x"}) {
    ProgramHarness h;
    ToCommandMenu(h, test::CtlLines({read}), Editor::Unpack, 7);
    OwnEntry(h);
    // Ctrl-Home empties the field, so nothing of "Zoo x" or of its extra leading blank remains in
    // the line.
    h.Keys({key::CtrlHome});
    h.Type("zoo e -/\\x");
    h.Keys({key::Enter});
    OwnEntry(h);  // the same archiver's menu: the typed command shows from its first character
    // Typing overwrites: Right moves to the second character and "O" replaces it, turning "zoo"
    // into "zOo" without lengthening the command.
    h.Keys({key::Right});
    h.Type("O");
    h.Keys({key::Enter, key::Esc});
    test::SaveFromSubmenu(h);
    EXPECT_EQ(Saved(h), test::SavedCtl({"ZOO zOo e -/\\x"})) << '"' << read << '"';
  }
}

TEST(ArchiversTest, AnEmptiedOwnEntryRemovesTheLine) {
  const std::string ctl = test::CtlLines({"ARCHIVER pkpak -oct -m", "ARJ arj x -y", "ZIP pkunzip -o"});
  for (Editor editor : {Editor::Pack, Editor::Unpack}) {
    // Both ways out of the field accept the empty text, so both must remove the line.
    for (int leave : {key::Esc, key::Enter}) {
      ProgramHarness h;
      ToCommandMenu(h, ctl, editor, 6);
      OwnEntry(h);
      h.Keys({key::CtrlHome, leave, key::Esc});
      test::SaveFromSubmenu(h);
      // Archiver 6 is Zip, so the unpack editor drops the ZIP line and leaves ARJ alone. ARCHIVER
      // keeps its capitals there because its own entry was not accepted.
      EXPECT_EQ(Saved(h), editor == Editor::Pack ? test::SavedCtl({"ARJ arj x -y", "ZIP pkunzip -o"})
                                                 : test::SavedCtl({"ARCHIVER pkpak -oct -m", "ARJ arj x -y"}));
    }
  }
}

TEST(ArchiversTest, TheOwnEntryBoxesSitWhereTheirFieldsAre) {
  struct Case {
    Editor editor;
    int left, right;  // the box; the margin cells are one column inside
    int width;
  };
  for (const Case& c : {Case{Editor::Pack, 34, 52, 15}, Case{Editor::Unpack, 32, 55, 20}}) {
    for (int mono : {0, 1}) {
      ProgramHarness h;
      ToCommandMenu(h, "", c.editor, 2);
      OwnEntry(h);
      ASSERT_TRUE(h.RunUntilKeysRunOut(mono ? "M" : ""));
      // Field plus two margin cells: 52 - 34 - 1 = 17 for 15 characters, and 55 - 32 - 1 = 22 for
      // 20.
      const int inner = c.right - c.left - 1;
      EXPECT_TRUE(test::ScreenShows(h.screen, 2, c.left,
                                    {"╦" + Repeat("═", inner) + "╦", "║" + Repeat(" ", inner) + "║",
                                     "╚" + Repeat("═", inner) + "╝"}));
      const std::string margin = mono ? "0F" : "1F";
      // One row from border to border. Only the margins differ in mono; the field keeps 1F in both
      // cases.
      EXPECT_TRUE(test::AttrsShow(h.screen, 3, c.left, {"04" + margin + Repeat("1F", c.width) + margin + "04"}))
          << "mono " << mono;
      // Border and margin come first, so the cursor starts on the field's first cell.
      EXPECT_EQ(h.screen.CursorCol(), c.left + 2);
    }
  }
}

TEST(ArchiversTest, TheArchiverListAndItsReturnPaths) {
  auto archiverList = [](const TextScreen& screen) {
    return test::ScreenShows(screen, 2, 39,
                             {"╦═══════╦", "║ Arc   ║", "║ Arj   ║", "║ Lharc ║", "║ Pak   ║", "║ Pkpak ║",
                              "║ Zip   ║", "║ Zoo   ║", "║ Help  ║", "╚═══════╝"});
  };
  struct Case {
    const char* what;
    std::vector<int> keys;  // from the ArchiverList of the pack editor
    bool listShown;         // else Pak's command menu
  };
  // Three Downs from Arc reach Pak. The first two cases end in the list, while the own entry ends
  // one level deeper, in Pak's command menu.
  for (const Case& c : {Case{"ready-made", {key::Down, key::Down, key::Down, key::Enter, key::Enter}, true},
                        Case{"Esc in the command menu", {key::Down, key::Down, key::Down, key::Enter, key::Esc}, true},
                        Case{"own entry", {key::Down, key::Down, key::Down, key::Enter, key::Down, key::Enter,
                                           key::Enter},
                             false}}) {
    ProgramHarness h;
    test::GiveFiles(h, "");
    test::ToArchiveStatements(h);
    OpenEditor(h, Editor::Pack);
    h.keys.Add(c.keys);
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    if (c.listShown) {
      EXPECT_TRUE(archiverList(h.screen)) << c.what;
      EXPECT_EQ(h.screen.At(3, 40).attr, 0x4F) << c.what;  // the list opens at Arc again
    } else {
      EXPECT_TRUE(test::ScreenShows(h.screen, 3, 35, {"║ Pak m          ║"})) << c.what;
    }
  }
  // Esc in the ArchiverList goes back to the archive statements menu, from either editor.
  for (Editor editor : {Editor::Pack, Editor::Unpack}) {
    ProgramHarness h;
    test::GiveFiles(h, "");
    test::ToArchiveStatements(h);
    OpenEditor(h, editor);
    h.Keys({key::Esc});
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 32, {"║ Archiver           ║"}));
  }
}

TEST(ArchiversTest, HelpShowsItsPageAtRowThreeUntilAKey) {
  for (auto [editor, page] : {std::pair{Editor::Pack, 3}, std::pair{Editor::Unpack, 6}}) {
    {
      ProgramHarness h;
      ToCommandMenu(h, "", editor, 8);
      // The file can be written after the keys are queued, because the program does not start
      // until the run below.
      h.dir.Write("nv_man.hlp", test::HelpFile(6));
      ASSERT_TRUE(h.RunUntilKeysRunOut());
      EXPECT_TRUE(test::ScreenShows(h.screen, 3, 7, {"╔", "║ Help page " + std::to_string(page), "╚"}));
    }
    ProgramHarness h;
    ToCommandMenu(h, "", editor, 8);
    h.dir.Write("nv_man.hlp", test::HelpFile(6));
    // F1 serves as the key that closes the page, and the list must then be in front again.
    h.Keys({key::F(1)});
    ASSERT_TRUE(h.RunUntilKeysRunOut());
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 39, {"║ Arc   ║"}));
  }
}

TEST(ArchiversTest, TheEditorsLeaveOnlyByEscInTheArchiverList) {
  // Calls the editors directly, without the menus around them, so the returned Transfer can be
  // checked.
  for (auto* editor : {&ArchiverSelection, &ArcCommandEditor}) {
    test::ProgramBench bench;
    ScriptedKeyboard& keys = bench.keys;
    Program& p = bench.program;
    // Arc, Esc in its menu; Zoo, own entry left blank; then Esc in the list.
    keys.Add({key::Enter, key::Esc, key::End, key::Up, key::Enter, key::Down, key::Enter, key::Enter, key::Esc,
              key::Esc});
    EXPECT_EQ(editor(p), (Transfer{ScreenId::ArchiveStatements}));
    // An editor that returned too early would leave keys behind, so this proves that the earlier
    // Esc and Enter presses did not end it.
    EXPECT_EQ(keys.Remaining(), 0u);
    EXPECT_FALSE(p.Settings.Archiver.IsSet());
    // ArcCommands is indexed by archiver number, so 7 is Zoo. A blank own entry must leave the
    // setting unset rather than set to an empty command.
    EXPECT_FALSE(p.Settings.ArcCommands[7].IsSet());
  }
}

}  // namespace
}  // namespace nv
