// Bytes from outside the program (a file's or directory's name, TMPDIR) reach
// standard error only as printable text: an escape in a name must not set the
// window title or clear the screen once the terminal has been given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/save_report.h"
#include "posix/directory_file_system.h"
#include "platform/keys.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "shell/run.h"
#include "support/harness.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

// A title, a clear screen and a CSI of the 8-bit kind.
const std::string kHostile = "\x1b]0;t\a\x1b[2J\x9b";
const std::string kShown = "\\x1B]0;t\\x07\\x1B[2J\\x9B";

void ExpectPrintable(const std::string& text) {
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u == '\n' || (u >= 0x20 && u < 0x7F)) << "byte " << static_cast<int>(u) << " in " << text;
  }
}

TEST(OutsideBytesTest, AFileErrorShowsTheNamesItHoldsAsPrintableText) {
  const FileError e("norva" + kHostile + ".ctl", "could not be written; kept in /tmp/" + kHostile + "/x", 5);
  EXPECT_EQ(std::string(e.what()), "norva" + kShown + ".ctl: could not be written; kept in /tmp/" + kShown + "/x");
  // The parts stay as given, for messages built from them.
  EXPECT_EQ(e.File(), "norva" + kHostile + ".ctl");
  EXPECT_EQ(e.Errno(), 5);
}

// A Save that fails, with a rescue directory (TMPDIR) whose name would act
// on the terminal: the message that names it is printable.
TEST(OutsideBytesTest, AFailedSavesMessageShowsTheRescueDirectoryAsPrintableText) {
  test::ScratchDir dir, tmp;
  dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({{2, 280, 1, 0}}));
  dir.Write("NVM.CFG", " 1 \r\n");
  dir.Write("norva.ctl", "LOGPATH C:\\LOG\r\n");
  fs::permissions(dir.Path() / "norva.ctl", fs::perms(0444));  // write-protected: refused, even to root
  DirectoryFileSystem files(dir.Path(), tmp.Path() / kHostile);
  TextScreen screen;
  ScriptedKeyboard keys;
  keys.Add({'E', key::Enter});
  const ProgramResult r = RunProgram("", screen, keys, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errorText.find((tmp.Path() / kShown).string()), std::string::npos) << r.errorText;
  ExpectPrintable(r.errorText);
}

TEST(OutsideBytesTest, TheReportsShowNamesAndPathsAsPrintableText) {
  ControlFileOrigin origin;
  origin.read = true;
  origin.leftOut = {{1, "a comment", "; mine"}};
  SaveOutcome outcome;
  outcome.name = "norva.ctl";
  outcome.backup = "/tmp/" + kHostile + "/nvman-norva.ctl.bak-AbC123";
  outcome.inPlace = true;
  outcome.inPlaceReason = "no file could be created beside it (Permission denied)";
  const std::string report = SaveReport(origin, outcome);
  EXPECT_NE(report.find("kept in /tmp/" + kShown + "/nvman-norva.ctl.bak-AbC123\n"), std::string::npos) << report;
  ExpectPrintable(report);

  const std::string dry = DryRunReport(origin, "norva" + kHostile + ".ctl");
  EXPECT_NE(dry.find("of norva" + kShown + ".ctl:\n"), std::string::npos) << dry;
  ExpectPrintable(dry);
}

}  // namespace
}  // namespace nv
