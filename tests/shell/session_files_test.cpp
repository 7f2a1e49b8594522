// The files of a session read as its start reads them, and the one Save, both
// without a screen: what the session, the dry run and any other way of
// running the program stand on.
#include "shell/session_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/control_file.h"
#include "config/settings_catalogue.h"
#include "platform/file_system.h"
#include "support/harness.h"

namespace nv {
namespace {

// QUICKCFG.DAT is the gate: when it is missing, loading stops before the other two files. An empty
// NVM.CFG would raise a FileError, so returning at all shows that it was not opened.
TEST(SessionFilesTest, WithoutQuickCfgNothingElseIsReadOrMade) {
  test::ScratchDir dir;
  dir.Write("NVM.CFG", "");  // unreadable, were it read
  dir.Write("norva.ctl", "USELOG\r\n");
  DirectoryFileSystem files(dir.Path());
  LoadOptions options;
  options.makeMissingMailerFile = true;
  const SessionFiles loaded = LoadSessionFiles(files, options);
  EXPECT_FALSE(loaded.hasBbsConfig);
  EXPECT_FALSE(loaded.controlFile.read);
  // The USELOG line in norva.ctl would have made this kYes.
  EXPECT_EQ(loaded.settings.UseLogState, kNo);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"NVM.CFG", "norva.ctl"}));
}

TEST(SessionFilesTest, AMissingMailerFileIsMadeOnlyWhenAsked) {
  for (bool make : {false, true}) {
    // A new directory for each pass, so neither pass sees what the other left behind.
    test::ScratchDir dir;
    dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({}));
    DirectoryFileSystem files(dir.Path());
    LoadOptions options;
    options.makeMissingMailerFile = make;
    const SessionFiles loaded = LoadSessionFiles(files, options);
    EXPECT_TRUE(loaded.hasBbsConfig);
    EXPECT_FALSE(loaded.hadMailerFile);
    // The mailer falls back to Front Door whether or not the file is made; the option decides only
    // what is left on disk.
    EXPECT_EQ(loaded.mailer, kFrontDoor);
    EXPECT_FALSE(loaded.controlFile.read);
    EXPECT_EQ(dir.Has("NVM.CFG"), make) << make;
    if (make) {
      EXPECT_EQ(dir.Read("NVM.CFG"), " 1 \r\n");
    }
  }
}

TEST(SessionFilesTest, TheFilesAsReadInAnyLetterCase) {
  test::ScratchDir dir;
  dir.Write("quickcfg.dat", test::QuickCfgBytes({}));
  dir.Write("nvm.cfg", " 2 \r\n");
  dir.Write("Norva.Ctl", "; mine\r\nUSELOG\r\nLOGPATH C:\\LOG\r\n");
  DirectoryFileSystem files(dir.Path());
  const SessionFiles loaded = LoadSessionFiles(files);
  EXPECT_TRUE(loaded.hasBbsConfig);
  EXPECT_TRUE(loaded.hadMailerFile);
  EXPECT_EQ(loaded.mailer, kBinkley);
  EXPECT_EQ(loaded.settings.UseLogState, kYes);
  // The field holds the whole line, keyword included, and may end in blanks, so it is trimmed
  // before comparing.
  EXPECT_EQ(TrimRight(loaded.settings.LogPath.Text()), "LOGPATH C:\\LOG");
  EXPECT_TRUE(loaded.controlFile.read);
  EXPECT_EQ(loaded.controlFile.stamp, files.StampOf(kControlFileName));
  // Lines are numbered from 1, and the text of a line left out is kept so that the Save can report
  // it.
  EXPECT_EQ(loaded.controlFile.leftOut, (std::vector<LeftOutLine>{{1, "a comment", "; mine"}}));
  EXPECT_EQ(dir.List().size(), 3u);
}

TEST(SessionFilesTest, AFileThatCannotBeReadIsAFileErrorNamingIt) {
  test::ScratchDir dir;
  dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({}));
  // An empty file names no mailer. That is an error, unlike a missing file, which gives the
  // default.
  dir.Write("NVM.CFG", "");
  DirectoryFileSystem files(dir.Path());
  try {
    (void)LoadSessionFiles(files);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.File(), "NVM.CFG");
  }
}

// Read, changed and saved with no screen at all: the saved file, the backup
// and the report a session's Save gives.
TEST(SessionFilesTest, TheSettingsAreSavedWithoutAScreen) {
  test::ScratchDir dir;
  dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({{2, 280, 1, 0}}));
  dir.Write("NVM.CFG", " 3 \r\n");
  dir.Write("norva.ctl", "; mine\r\nLOGPATH C:\\LOG\r\n");
  DirectoryFileSystem files(dir.Path());
  SessionFiles loaded = LoadSessionFiles(files);
  // The value is stored behind the keyword, so the keyword's length is passed (7 for LOGPATH) and
  // the keyword itself stays in the line.
  loaded.settings.LogPath.StoreValueArea(SettingNamed("LogPath").keyword.size(), "D:\\LOG");
  // The control file as loaded goes in along with the settings: the report of lines left out comes
  // from what was noted at reading.
  const std::string report = SaveSettings(files, loaded.settings, loaded.controlFile);
  // The file that was read had no NODE line; this one comes from the address 2:280/1 in
  // QUICKCFG.DAT, whose point number 0 is not written.
  EXPECT_EQ(dir.Read("norva.ctl"), std::string(kControlFileHeader) + "\r\nNODE 2:280/1\r\nLOGPATH D:\\LOG\r\n");
  EXPECT_EQ(dir.Read("norva.ctl.bak"), "; mine\r\nLOGPATH C:\\LOG\r\n");
  EXPECT_EQ(report,
            "nvman: the saved norva.ctl leaves out 1 line of the file as it was read:\n"
            "  line 1 (a comment): ; mine\n"
            "nvman: the file as it was is kept in norva.ctl.bak\n");
}

}  // namespace
}  // namespace nv
