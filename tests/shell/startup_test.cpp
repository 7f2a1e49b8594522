/*
 * Covers the way from the command line to a usable program state: the monochrome switch, then
 * QUICKCFG.DAT, NVM.CFG and the control file. Two levels are used: StartUp called directly on a
 * bench, where the program's fields can be read afterwards, and a whole Run, where a failure shows
 * as status 1 with its text. The number in NVM.CFG, which holds the mailer, is also tested as
 * plain text in both directions.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "config/nvm_cfg.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "support/harness.h"
#include "support/screen_picture.h"

namespace nv {
namespace {

// Blanks before the letter are skipped but blanks after it are not: "   M" counts and "M " does
// not. Beyond that the line must be the single letter M in either case.
TEST(StartUpTest, CommandLineChoosesMonochromeOnlyForM) {
  struct Case {
    const char* line;
    bool mono;
  };
  for (const Case& c : {Case{"M", true}, Case{"m", true}, Case{"   M", true}, Case{"M ", false},
                        Case{"/M", false}, Case{"MONO", false}, Case{"M X", false}, Case{"", false},
                        Case{"   ", false}}) {
    EXPECT_EQ(IsMonochromeCommandLine(c.line), c.mono) << '"' << c.line << '"';
  }
}

TEST(StartUpTest, MissingQuickCfgIsFatalAndCreatesNothing) {
  test::ProgramHarness h;
  const ProgramResult r = h.Run();
  EXPECT_EQ(r.status, 1);
  // The console text repeats the three bells and the message, while the checks below look at what
  // was put on the program's own screen.
  EXPECT_EQ(r.consoleText, "\a\a\aQUICKCFG.DAT is missing!\n");
  EXPECT_EQ(h.screen.BellCount(), 3);
  EXPECT_TRUE(test::ScreenShows(h.screen, 1, 1, {"QUICKCFG.DAT is missing!    "}));
  EXPECT_EQ(h.screen.At(1, 1).attr, 0x07);  // the colours the program found
  EXPECT_EQ(h.screen.CursorRow(), 2);
  // NVM.CFG would be made if it were missing, but not before QUICKCFG.DAT has been found.
  EXPECT_TRUE(h.dir.List().empty());
}

TEST(StartUpTest, MissingQuickCfgLeavesAnExistingNvmCfgAlone) {
  test::ProgramHarness h;
  h.dir.Write("NVM.CFG", " 3 \r\n");
  EXPECT_EQ(h.Run().status, 1);
  EXPECT_EQ(h.dir.List(), std::vector<std::string>{"NVM.CFG"});
  EXPECT_EQ(h.dir.Read("NVM.CFG"), " 3 \r\n");
}

// Runs start-up alone in a directory holding the given files.
struct StartedProgram : test::ProgramBench {
};

TEST(StartUpTest, MissingNvmCfgIsCreatedWithFrontDoor) {
  StartedProgram s;
  s.dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({}));
  // The empty command line leaves colour on, and no keys are needed because start-up ends before
  // the menu bar reads any.
  ASSERT_TRUE(StartUp(s.program, ""));
  EXPECT_EQ(s.program.MailerChoice, kFrontDoor);
  // The bytes are a blank, the digit 1, a blank, CR and LF, the same form that a choice in the
  // menu writes.
  EXPECT_EQ(s.dir.Read("NVM.CFG"), std::string("\x20\x31\x20\x0D\x0A"));
  EXPECT_EQ(s.dir.List(), (std::vector<std::string>{"NVM.CFG", "QUICKCFG.DAT"}));  // no control file made
  EXPECT_EQ(s.program.Settings.LockState, kNo);
  EXPECT_EQ(s.program.Settings.ZoneStripState, kNo);
  EXPECT_EQ(s.program.Settings.UseLogState, kNo);
  EXPECT_FALSE(s.program.Settings.LogPath.IsSet());
}

TEST(StartUpTest, NvmCfgIsReadCaseBlind) {
  StartedProgram s;
  s.dir.Write("quickcfg.dat", test::QuickCfgBytes({}));
  s.dir.Write("nvm.cfg", " 3 \r\n");
  s.dir.Write("Norva.Ctl", "USELOG\r\n");
  ASSERT_TRUE(StartUp(s.program, "m"));
  EXPECT_EQ(s.program.MonoMode, 1);
  EXPECT_EQ(s.program.MailerChoice, kDBridge);
  EXPECT_EQ(s.program.Settings.UseLogState, kYes);  // the control file was found and read
  EXPECT_EQ(s.dir.List().size(), 3u);  // nothing new was created
}

// An NVM.CFG that exists but is empty does not fall back to Front Door as a missing one does; it
// ends the run with an error.
TEST(StartUpTest, AnEmptyNvmCfgEndsTheProgramNamingTheFile) {
  test::ProgramHarness h;
  h.GiveQuickCfg();
  h.dir.Write("NVM.CFG", "");
  const ProgramResult r = h.Run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errorText.find("NVM.CFG"), std::string::npos) << r.errorText;
  EXPECT_NE(r.errorText.find("no number"), std::string::npos) << r.errorText;
}

TEST(StartUpTest, ADirectoryNamedNvmCfgIsAFileError) {
  test::ProgramHarness h;
  h.GiveQuickCfg();
  // A directory can be found by name but not read as a file, so start-up must report it instead of
  // treating NVM.CFG as missing.
  std::filesystem::create_directory(h.dir.Path() / "NVM.CFG");
  const ProgramResult r = h.Run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errorText.find("NVM.CFG"), std::string::npos) << r.errorText;
}

// Leading blanks and line ends are skipped, then the first word is taken up to a blank or comma: "
// 2,junk" gives 2 and "7 8" gives 7. A word that is no number as a whole gives 0, as "2x" does,
// and so does 99999, which is beyond 16 bits. Only a file with no word at all throws.
TEST(NvmCfgTest, FirstNumberOfTheFile) {
  struct Case {
    const char* contents;
    int choice;
  };
  for (const Case& c : {Case{" 1 \r\n", 1}, Case{" 2 \r\n", 2}, Case{"3", 3}, Case{"   2,junk", 2},
                        Case{"-5 \r\n", -5}, Case{"7 8", 7}, Case{"\r\n 2 \r\n", 2}, Case{"+2", 2},
                        Case{"Binkley", 0}, Case{"2x", 0}, Case{"99999", 0}}) {
    EXPECT_EQ(ParseMailerChoice(c.contents), c.choice) << '"' << c.contents << '"';
  }
  EXPECT_THROW(ParseMailerChoice("  \r\n"), FileError);
}

// The first character is the sign's place, a blank for 2 and a minus for -7. The number is not
// padded, so the length grows with its digits, down to -32768, the lowest 16-bit value.
TEST(NvmCfgTest, FormatIsBlankOrMinusDigitsBlankCrLf) {
  EXPECT_EQ(FormatMailerChoice(2), std::string("\x20\x32\x20\x0D\x0A"));
  EXPECT_EQ(FormatMailerChoice(-7), "-7 \r\n");
  EXPECT_EQ(FormatMailerChoice(1234), " 1234 \r\n");
  EXPECT_EQ(FormatMailerChoice(-32768), "-32768 \r\n");
}

}  // namespace
}  // namespace nv
