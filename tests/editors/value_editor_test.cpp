/*
 * Drives the value editor at two levels. The first tests call SettingValueEditor directly on a
 * bench program, feed it scripted keys and compare the text left in the settings record. The later
 * ones write configuration files, queue keys for a complete program run and compare the saved
 * control file or the screen. Fields keep keyword, separator and value in one fixed-width text, so
 * the expected strings count blanks exactly. Keys must be queued before the run that reads them,
 * and in the order the menus and the edit box ask for them.
 */
#include "editors/value_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_screen.h"
#include "config/edit_rules.h"
#include "app/program.h"
#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "support/harness.h"
#include "support/screen_picture.h"

namespace nv {
namespace {

// ---- the editor alone, on a program without start-up ----

struct Bench : test::ProgramBench {
  // The editor is called here without the program's own start, so the title screen is drawn first
  // to give it a screen to work on.
  Bench() {
    DrawTitleScreen(program);
  }
  // The editor of the setting the menu calls name.
  Transfer Run(std::string_view name) { return SettingValueEditor(program, SettingNamed(name).item); }
  // A reference into the base's program, which is constructed before this member. Tests prepare
  // fields through it and see what the editor stored without copying anything back.
  SettingsRecord& s = program.Settings;
};

TEST(ValueEditorTest, TheValueAreaIsTakenTrimmedAndPaddedWithItsHelpPage) {
  Bench b;
  b.s.LogPath.Assign("LOGPATH C:\\LOG");
  // The value area is the field less keyword and separator: 50 - 8 = 42 cells for LOGPATH, here 6
  // characters and 36 blanks.
  EXPECT_EQ(EditableValue(SettingNamed("LogPath"), b.s.LogPath), "C:\\LOG" + std::string(36, ' '));
  EXPECT_EQ(SettingNamed("LogPath").helpPage, 11);
  b.keys.Add(key::Esc);
  EXPECT_EQ(b.Run("LogPath"), (Transfer{ScreenId::Settings}));
  EXPECT_EQ(b.s.LogPath.Text(), CutOrPad("LOGPATH C:\\LOG", 50));
}

TEST(ValueEditorTest, LeavingUnchangedTidiesTheBlanksBeforeTheValue) {
  Bench b;
  // Four blanks follow the keyword. Leaving with Esc still stores the value, which puts it one
  // blank behind the keyword; the keyword's mixed case is kept.
  b.s.DupPath.Assign("dupPath    c:\\dup\\");
  EXPECT_EQ(EditableValue(SettingNamed("DupPath"), b.s.DupPath), CutOrPad("c:\\dup\\", 42));
  b.keys.Add(key::Esc);
  b.Run("DupPath");
  EXPECT_EQ(b.s.DupPath.Text(), CutOrPad("dupPath c:\\dup\\", 50));
}

TEST(ValueEditorTest, EveryRowWithItsWidthAndHelpPage) {
  struct Row {
    const char* name;  // as the settings menu shows it
    TextField SettingsRecord::*field;
    const char* keyword;
    // Cells for the value alone. PACKETPATH and its separator take 11 of 50, leaving 39; POINTNET
    // takes 9 of 14, leaving 5.
    std::size_t width;
    int helpPage;
  };
  const std::vector<Row> rows = {
      {"PointNet", &SettingsRecord::PointNet, "POINTNET", 5, 7},
      {"PacketPath", &SettingsRecord::PacketPath, "PACKETPATH", 39, 8},
      {"PacketSize", &SettingsRecord::PacketSize, "PACKETSIZE", 5, 18},
      {"Kdp-Path", &SettingsRecord::KdpPath, "KDP-PATH", 41, 9},
      {"LogPath", &SettingsRecord::LogPath, "LOGPATH", 42, 11},
      {"DupPath", &SettingsRecord::DupPath, "DUPPATH", 42, 12},
      {"MailPath", &SettingsRecord::MailPath, "MAILPATH", 41, 13},
      {"FilesPath", &SettingsRecord::FilesPath, "FILESPATH", 40, 14},
      {"ArchivePath", &SettingsRecord::ArchivePath, "ARCHIVEPATH", 38, 15},
      {"OutboundPath", &SettingsRecord::OutboundPath, "OUTBOUNDPATH", 37, 16},
      {"QuickBBSPath", &SettingsRecord::QuickBBSPath, "QUICKBBSPATH", 37, 17},
  };
  for (const Row& r : rows) {
    Bench b;
    // PacketSize is among the rows, and its editor returns at once when the mailer is kBinkley, so
    // another mailer is set for the whole table.
    b.program.MailerChoice = kDBridge;
    // The value's last character stands in the field's last cell.
    const std::string value = std::string(r.width - 1, '0') + "9";
    TextField& field = b.s.*(r.field);
    field.Assign(std::string(r.keyword) + " " + value);
    // Guards the table itself: a width too small would leave blanks at the end, and the last cell
    // would then go untested.
    ASSERT_EQ(TrimRight(field.Text()).size(), field.Width()) << r.keyword;
    // Opens the box, replaces the last character, stores and leaves. For PointNet 00009 becomes
    // 00007, which shows that the last cell can be both deleted and typed into.
    b.keys.Add({key::Enter, key::End, key::Backspace, '7', key::Enter, key::Esc});
    b.Run(r.name);
    EXPECT_EQ(SettingNamed(r.name).helpPage, r.helpPage) << r.keyword;
    EXPECT_EQ(SettingNamed(r.name).ValueWidth(), r.width) << r.keyword;
    EXPECT_EQ(field.Text(), std::string(r.keyword) + " " + std::string(r.width - 1, '0') + "7") << r.keyword;
  }
  // Every setting edited as a value has its row here.
  std::vector<std::string_view> tested, edited;
  // Both lists are compared in order, so rows must follow the order of kSettings. A new Path or
  // Number setting makes the test fail until it gets a row.
  for (const Row& r : rows) tested.push_back(r.name);
  for (const Setting& s : kSettings) {
    if (s.kind == SettingKind::Path || s.kind == SettingKind::Number) edited.push_back(s.Name());
  }
  EXPECT_EQ(tested, edited);
}

TEST(ValueEditorTest, EmptyingTheFirstRowsRemovesTheSetting) {
  struct Row {
    const char* name;  // as the settings menu shows it
    TextField SettingsRecord::*field;
    const char* line;
  };
  for (const Row& r : {Row{"PointNet", &SettingsRecord::PointNet, "POINTNET 12"},
                       Row{"PacketPath", &SettingsRecord::PacketPath, "PACKETPATH C:\\PKT"},
                       Row{"PacketSize", &SettingsRecord::PacketSize, "PACKETSIZE 250"},
                       Row{"Kdp-Path", &SettingsRecord::KdpPath, "KDP-PATH C:\\KDP"},
                       Row{"LogPath", &SettingsRecord::LogPath, "LOGPATH C:\\LOG"},
                       Row{"DupPath", &SettingsRecord::DupPath, "DUPPATH C:\\DUP"}}) {
    Bench b;
    TextField& field = b.s.*(r.field);
    field.Assign(r.line);
    // CtrlHome clears the edit box and Enter stores the empty value. For these settings that
    // unsets the whole field, so no bare keyword stays behind.
    b.keys.Add({key::Enter, key::CtrlHome, key::Enter, key::Esc});
    b.Run(r.name);
    EXPECT_FALSE(field.IsSet()) << r.line;
  }
}

TEST(ValueEditorTest, PathsThatMayNotBeEmptiedKeepKeywordAndSeparator) {
  struct Row {
    const char* name;  // as the settings menu shows it
    TextField SettingsRecord::*field;
    const char* line;
  };
  // Each line has a keyword but no value. The lower-case keyword and the tab separator are there
  // to show that the stored text comes back as it was, padded to 50.
  for (const Row& r : {Row{"MailPath", &SettingsRecord::MailPath, "mailpath"},
                       Row{"FilesPath", &SettingsRecord::FilesPath, "FILESPATH\t"},
                       Row{"ArchivePath", &SettingsRecord::ArchivePath, "ARCHIVEPATH"},
                       Row{"OutboundPath", &SettingsRecord::OutboundPath, "OUTBOUNDPATH"},
                       Row{"QuickBBSPath", &SettingsRecord::QuickBBSPath, "QUICKBBSPATH"}}) {
    Bench b;
    b.program.MailerChoice = kDBridge;
    TextField& field = b.s.*(r.field);
    field.Assign(r.line);
    // The box is opened and closed on a value that was empty from the start, then the menu is
    // left. Clearing a path that had a value goes differently, see
    // BlankingMailPathBringsTheOldPathBack.
    b.keys.Add({key::Enter, key::Enter, key::Esc});
    b.Run(r.name);
    EXPECT_EQ(field.Text(), CutOrPad(r.line, 50)) << r.line;
  }
}

TEST(ValueEditorTest, AbsentPathsOpenedAndLeftStayAbsent) {
  for (const char* name : {"MailPath", "FilesPath", "ArchivePath", "OutboundPath", "QuickBBSPath"}) {
    Bench b;
    b.program.MailerChoice = kDBridge;
    b.keys.Add({key::Esc});
    b.Run(name);
    // All five fields are checked after each visit, so a value stored in a neighbouring field
    // would show too.
    for (const TextField* f : {&b.s.MailPath, &b.s.FilesPath, &b.s.ArchivePath, &b.s.OutboundPath,
                               &b.s.QuickBBSPath}) {
      EXPECT_FALSE(f->IsSet()) << name;
    }
  }
}

TEST(ValueEditorTest, APathGivenToAnAbsentSettingStandsBehindBlanks) {
  Bench b;
  b.keys.Add({key::Enter});
  b.keys.Type("C:\\MAIL");
  b.keys.Add({key::Enter, key::Esc});
  b.Run("MailPath");
  // The nine blanks stand where "MAILPATH" and its separator would be. The editor fills in the
  // value area and adds no keyword; the saved line does have it, as
  // AnAbsentMailPathGivenCMailIsWritten shows.
  EXPECT_EQ(b.s.MailPath.Text(), CutOrPad(std::string(9, ' ') + "C:\\MAIL", 50));
}

TEST(ValueEditorTest, PointNetSetsAndClearsBossNode) {
  Bench b;
  b.keys.Add({key::Enter});
  b.keys.Type("123");
  b.keys.Add({key::Enter, key::Esc});
  b.Run("PointNet");
  EXPECT_EQ(b.s.PointNet.Text(), std::string(9, ' ') + "123  ");
  EXPECT_EQ(b.s.BossNode.Text(), "BOSSNODE");

  // The second visit works on the same record, so it starts with the 123 and the BOSSNODE left by
  // the first. Emptying the point net must clear both.
  b.keys.Add({key::Enter, key::CtrlHome, key::Enter, key::Esc});
  b.Run("PointNet");
  EXPECT_FALSE(b.s.PointNet.IsSet());
  EXPECT_FALSE(b.s.BossNode.IsSet());
}

TEST(ValueEditorTest, PointNetLeftUnchangedStillSetsBossNode) {
  // A point net read without a BOSSNODE line gains it as soon as the editor
  // stores the value, even an unchanged one.
  Bench b;
  b.s.PointNet.Assign("PointNet 77");
  b.keys.Add(key::Esc);
  b.Run("PointNet");
  EXPECT_EQ(b.s.PointNet.Text(), CutOrPad("PointNet 77", 14));
  EXPECT_EQ(b.s.BossNode.Text(), "BOSSNODE");
}

TEST(ValueEditorTest, PacketSizeWithBinkleyReturnsAtOnce) {
  Bench b;
  b.program.MailerChoice = kBinkley;
  // Three blanks before the value are deliberate: an ordinary visit would reduce them to one, so
  // finding them unchanged proves that nothing was stored.
  b.s.PacketSize.Assign("PACKETSIZE   250");
  // Copied before the call, so that the comparison afterwards shows whether the editor drew
  // anything.
  const TextScreen::Page before = b.screen.GetPage(0);
  EXPECT_EQ(b.Run("PacketSize"), (Transfer{ScreenId::Settings}));
  EXPECT_EQ(b.keys.Consumed(), 0u);
  EXPECT_EQ(b.s.PacketSize.Text(), "PACKETSIZE   250");
  EXPECT_TRUE(b.screen.GetPage(0) == before);
}

TEST(ValueEditorTest, PacketSizeWithOtherMailersIsEdited) {
  for (std::int16_t mailer : {kFrontDoor, kDBridge, std::int16_t{7}}) {
    Bench b;
    b.program.MailerChoice = mailer;
    b.keys.Add({key::Enter});
    b.keys.Type("250");
    b.keys.Add({key::Enter, key::Esc});
    b.Run("PacketSize");
    EXPECT_EQ(b.s.PacketSize.Text(), std::string(11, ' ') + "250  ") << "mailer " << mailer;
  }
}

// ---- whole runs, from start to the saved file ----

// A program with the given control file and D'Bridge as mailer.
struct WholeRun {
  explicit WholeRun(const std::string& controlFile) {
    // This address reappears as "NODE 2:280/1" in the saved files, although the control files
    // passed in have no such line.
    h.GiveQuickCfg({{2, 280, 1, 0}});
    h.dir.Write("NVM.CFG", " 3 \r\n");
    h.dir.Write("norva.ctl", controlFile);
  }
  // N and the settings menu's item called name.
  void OpenItem(std::string_view name) { h.OpenSetting(name); }
  // Esc out of the item/Help menu and the settings menu, then E and Save.
  void LeaveAndSave() { h.Keys({key::Esc, key::Esc, 'E', key::Enter}); }
  // The saved file's lines.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    const std::string text = h.dir.Read("norva.ctl");
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find("\r\n", at);
      // Text after the last line end is kept as a line of its own. A file that ends in a line end
      // gives no extra empty line, because the loop stops once at reaches the size.
      if (end == std::string::npos) {
        lines.push_back(text.substr(at));
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  test::ProgramHarness h;
};

const char* kHeader = "; Norva.ctl generated by Norva Manager 3.00";

TEST(ValueEditorRunTest, TheRoadOfOneEdit) {
  WholeRun run("LOGPATH C:\\NORVA\\LOG\r\n");
  run.OpenItem("LogPath");
  run.h.Keys({key::Enter, key::End});
  run.h.Type("\\today");
  // Two more Esc follow from LeaveAndSave, so three are queued: one for the edit box, one for the
  // item/Help menu and one for the settings menu.
  run.h.Keys({key::Esc});  // Esc in the edit box takes the text as edited
  run.LeaveAndSave();
  ASSERT_EQ(run.h.Run().status, 0);
  EXPECT_EQ(run.Lines(), (std::vector<std::string>{kHeader, "NODE 2:280/1", "LOGPATH C:\\NORVA\\LOG\\today"}));
}

TEST(ValueEditorRunTest, AnAbsentMailPathGivenCMailIsWritten) {
  WholeRun run("");
  run.OpenItem("MailPath");
  run.h.Keys({key::Enter});
  run.h.Type("C:\\MAIL");
  run.h.Keys({key::Enter});
  run.LeaveAndSave();
  ASSERT_EQ(run.h.Run().status, 0);
  EXPECT_EQ(run.Lines(), (std::vector<std::string>{kHeader, "NODE 2:280/1", "MAILPATH C:\\MAIL"}));
}

TEST(ValueEditorRunTest, PointNetWritesPointNetAndBossNode) {
  WholeRun run("");
  run.OpenItem("PointNet");
  run.h.Keys({key::Enter});
  run.h.Type("123");
  run.h.Keys({key::Enter});
  run.LeaveAndSave();
  ASSERT_EQ(run.h.Run().status, 0);
  // One edit yields two lines, and BOSSNODE is written ahead of POINTNET.
  EXPECT_EQ(run.Lines(), (std::vector<std::string>{kHeader, "NODE 2:280/1", "BOSSNODE", "POINTNET 123"}));
}

TEST(ValueEditorRunTest, BlankingMailPathBringsTheOldPathBack) {
  // Enter on the cleared box does not close it, so the result takes two runs to see: this one
  // stops there to look at the screen, the second presses Enter again and saves.
  WholeRun run("MAILPATH C:\\MAIL\r\n");
  run.OpenItem("MailPath");
  run.h.Keys({key::Enter, key::CtrlHome, key::Enter});
  ASSERT_TRUE(run.h.RunUntilKeysRunOut());
  // Still in the edit box, the old path in the field.
  EXPECT_TRUE(test::ScreenShows(run.h.screen, 3, 19, {" C:\\MAIL "}));
  // The shown text starts with a blank at column 19, so column 20 is the C of the restored path:
  // the cursor is back at its start.
  EXPECT_EQ(run.h.screen.CursorCol(), 20);

  WholeRun saved("MAILPATH C:\\MAIL\r\n");
  saved.OpenItem("MailPath");
  saved.h.Keys({key::Enter, key::CtrlHome, key::Enter, key::Enter});
  saved.LeaveAndSave();
  ASSERT_EQ(saved.h.Run().status, 0);
  EXPECT_EQ(saved.Lines(), (std::vector<std::string>{kHeader, "NODE 2:280/1", "MAILPATH C:\\MAIL"}));
}

TEST(ValueEditorRunTest, BlankingLogPathRemovesItsLine) {
  // The DUPPATH line is there to show that blanking one path leaves its neighbour in the file.
  WholeRun run("LOGPATH C:\\LOG\r\nDUPPATH C:\\DUP\r\n");
  run.OpenItem("LogPath");
  run.h.Keys({key::Enter, key::CtrlHome, key::Enter});
  run.LeaveAndSave();
  ASSERT_EQ(run.h.Run().status, 0);
  EXPECT_EQ(run.Lines(), (std::vector<std::string>{kHeader, "NODE 2:280/1", "DUPPATH C:\\DUP"}));
}

TEST(ValueEditorRunTest, LowerCaseStaysAndForbiddenCharactersNeverArrive) {
  WholeRun run("");
  run.OpenItem("FilesPath");
  run.h.Keys({key::Enter});
  // The underscore, the dot and the hyphen are dropped while the characters around them are taken,
  // so "files_in.box-1" arrives as "filesinbox1".
  run.h.Type("d:\\files_in.box-1");
  run.h.Keys({key::Enter});
  run.LeaveAndSave();
  ASSERT_EQ(run.h.Run().status, 0);
  EXPECT_EQ(run.Lines(), (std::vector<std::string>{kHeader, "NODE 2:280/1", "FILESPATH d:\\filesinbox1"}));
}

TEST(ValueEditorRunTest, TheSettingsMenuShowsAgainAfterTheEditor) {
  WholeRun run("");
  run.OpenItem("PacketPath");
  run.h.Keys({key::Esc});
  ASSERT_TRUE(run.h.RunUntilKeysRunOut());
  // The settings menu's box, its list open at entry 1.
  EXPECT_TRUE(test::ScreenShows(run.h.screen, 3, 33, {" Node               ", " Lock               "}));
  std::string bar;
  // Two hex digits stand for one cell's attribute, so the bar covers the 20 cells of the first
  // entry from column 33.
  for (int i = 0; i < 20; ++i) bar += "4F";
  EXPECT_TRUE(test::AttrsShow(run.h.screen, 3, 33, {bar}));
}

}  // namespace
}  // namespace nv
