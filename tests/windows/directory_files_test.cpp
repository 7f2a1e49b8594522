/*
 * Runs the Windows file layer on real files in temporary folders: finding names, reading,
 * replacing, and saving with a backup. Most tests lay out a folder, make one call, and then check
 * both what it reported and what lies in the folder, so that stray temporary files are noticed
 * too. The file system object takes two folders, the one it works in and a rescue folder for text
 * that cannot be put where it belongs. Failures come as FileError, whose text names the file as it
 * is spelled on disk.
 */
#include "windows/directory_files.h"

#include <windows.h>
#undef ReplaceFile

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace nv {
namespace {

using test::TempFolder;

// Both texts have the same length, so a test that wants the size to differ has to add to one of
// them.
const std::string kOld = "; old\r\nNODE 2:280/1\r\n";
const std::string kNew = "; new\r\nNODE 2:280/2\r\n";

// A file held open by another program that lets nobody delete or rename it.
class HeldOpen {
 public:
  // Only FILE_SHARE_READ is granted. Others can still read the file, but as long as this handle is
  // open Windows refuses to delete it, rename it or put another in its place.
  explicit HeldOpen(const std::filesystem::path& path)
      : h_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldOpen() {
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, and then there is nothing
    // to close.
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

TEST(WindowsFilesTest, NamesAreFoundWithoutRegardToCaseAndKeptAsOnDisk) {
  TempFolder dir;
  dir.Write("NORVA.CTL", kOld);
  WindowsFileSystem files(dir.Path(), dir.Path());
  EXPECT_TRUE(files.Exists("norva.ctl"));
  EXPECT_EQ(files.Resolve("norva.ctl"), "NORVA.CTL");
  EXPECT_EQ(files.ReadFile("Norva.Ctl"), kOld);  // CR LF as it is
  // windows.h defines ReplaceFile as a macro for its own function; without the #undef at the top
  // this name would be rewritten before the compiler saw the method.
  files.ReplaceFile("norva.ctl", kNew);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NORVA.CTL"});  // no second file, no temporary one
  EXPECT_EQ(dir.Read("NORVA.CTL"), kNew);
  // A new file takes the name as the program spells it.
  EXPECT_FALSE(files.Exists("nvm.cfg"));
  // A name with no match comes back as it was given, which is how a new file gets its spelling.
  EXPECT_EQ(files.Resolve("nvm.cfg"), "nvm.cfg");
  files.CreateIfMissing("NVM.CFG");
  files.CreateIfMissing("nvm.cfg");  // there now: left as it is
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"NORVA.CTL", "NVM.CFG"}));
}

TEST(WindowsFilesTest, ReadsRefuseWhatIsNoDataFile) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "NORVA.CTL");
  dir.Write("BIG.DAT", "");
  // Sets the size without writing the contents. One byte over the limit is the smallest size that
  // must be refused.
  std::filesystem::resize_file(dir / "BIG.DAT", kMaxFileSize + 1);
  WindowsFileSystem files(dir.Path(), dir.Path());
  struct Case {
    std::string name, reason;
  } cases[] = {
      {"norva.ctl", "could not be read (it is a directory)"},
      {"big.dat", "could not be read (it is " + std::to_string(kMaxFileSize + 1) + " bytes; the limit is " +
                      std::to_string(kMaxFileSize) + ")"},
      {"missing.dat", "could not be opened ("},
  };
  for (const Case& c : cases) {
    try {
      files.ReadFile(c.name);
      ADD_FAILURE() << c.name << " was read";
    } catch (const FileError& e) {
      // Only the beginning is compared, as long as the expected text: what follows "could not be
      // opened (" is the system's own wording and can differ between machines.
      EXPECT_EQ(e.Reason().substr(0, c.reason.size()), c.reason) << c.name;
      // The error carries the spelling on disk, NORVA.CTL for "norva.ctl"; the missing file keeps
      // the name it was asked by.
      EXPECT_EQ(e.File(), files.Resolve(c.name));
    }
  }
  // Replacing must fail on a directory as well, and leave it standing.
  EXPECT_THROW(files.ReplaceFile("norva.ctl", kNew), FileError);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "NORVA.CTL"));
}

TEST(WindowsFilesTest, ReadBlockGivesZerosBehindTheEnd) {
  TempFolder dir;
  dir.Write("QUICKCFG.DAT", "abcdef");
  WindowsFileSystem files(dir.Path(), dir.Path());
  EXPECT_EQ(files.ReadBlock("quickcfg.dat", 2, 3), "cde");
  // Two bytes are left from offset 4, so two zeros fill the block. The expected string is given
  // its length, 4, because it would otherwise end at the first zero.
  EXPECT_EQ(files.ReadBlock("quickcfg.dat", 4, 4), std::string("ef\0\0", 4));
  // An offset wholly past the end is no error either; the block is then all zeros.
  EXPECT_EQ(files.ReadBlock("quickcfg.dat", 100, 2), std::string(2, '\0'));
}

TEST(WindowsFilesTest, AWriteProtectedFileIsNotReplaced) {
  TempFolder dir;
  dir.Write("NORVA.CTL", kOld);
  SetFileAttributesW((dir / "NORVA.CTL").c_str(), FILE_ATTRIBUTE_READONLY);
  WindowsFileSystem files(dir.Path(), dir.Path());
  try {
    files.ReplaceFile("norva.ctl", kNew);
    ADD_FAILURE() << "replaced";
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "NORVA.CTL: could not be written (write-protected)");
  }
  EXPECT_EQ(dir.Read("NORVA.CTL"), kOld);
  // No temporary file with the new text may stay behind after the refusal.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NORVA.CTL"});
}

TEST(WindowsFilesTest, StampsTellAChangedFile) {
  TempFolder dir;
  dir.Write("NORVA.CTL", kOld);
  WindowsFileSystem files(dir.Path(), dir.Path());
  FileStamp read;
  EXPECT_EQ(files.ReadFileAndStamp("norva.ctl", read), kOld);
  EXPECT_TRUE(read.present);
  EXPECT_EQ(read.size, kOld.size());
  // The stamp does not depend on how the name was typed.
  EXPECT_EQ(files.StampOf("NORVA.CTL"), read);
  // The added text makes the size differ as well, so the check does not hang on how finely the
  // file system keeps time.
  files.ReplaceFile("NORVA.CTL", kNew + "more");
  EXPECT_NE(files.StampOf("norva.ctl"), read);
  EXPECT_FALSE(files.StampOf("missing").present);
}

TEST(WindowsFilesTest, ASaveKeepsTheOldFileAsItsBackup) {
  TempFolder dir;
  TempFolder rescue;
  dir.Write("NORVA.CTL", kOld);
  WindowsFileSystem files(dir.Path(), rescue.Path());
  files.ReadFile("norva.ctl");
  SaveOutcome out = files.SaveKeepingBackup("norva.ctl", kNew);
  EXPECT_EQ(out.name, "NORVA.CTL");
  EXPECT_EQ(out.backup, "NORVA.CTL.bak");
  EXPECT_TRUE(out.backupAside.empty());
  EXPECT_TRUE(out.replaced.present);
  EXPECT_EQ(dir.Read("NORVA.CTL"), kNew);
  EXPECT_EQ(dir.Read("NORVA.CTL.bak"), kOld);
  // The next save's backup is the file as it was then.
  out = files.SaveKeepingBackup("NORVA.CTL", "third\r\n");
  // Only one generation is kept: the backup from the first save, with the oldest text, has been
  // overwritten.
  EXPECT_EQ(dir.Read("NORVA.CTL.bak"), kNew);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"NORVA.CTL", "NORVA.CTL.bak"}));
  // The rescue folder is for trouble only; a save that works puts nothing there.
  EXPECT_TRUE(rescue.Names().empty());
  // A first save makes no backup.
  out = files.SaveKeepingBackup("NVM.CFG", "1\r\n");
  // There was no NVM.CFG before, so there is no old text to keep and the backup name is empty.
  EXPECT_TRUE(out.backup.empty());
  EXPECT_EQ(dir.Read("NVM.CFG"), "1\r\n");
}

TEST(WindowsFilesTest, AHandWrittenBackupIsKeptUnderANumberedName) {
  TempFolder dir;
  TempFolder rescue;
  const std::string handWritten = "; typed by hand\r\nODD LINE\r\n";
  dir.Write("NORVA.CTL", kOld);
  dir.Write("NORVA.CTL.bak", handWritten);
  dir.Write("NORVA.CTL.bak.1", "taken");
  SaveOptions options;
  // The caller decides which text holds lines that a save would lose; here any text with "ODD" in
  // it counts. An existing backup of that kind is moved to a numbered name before the new backup
  // takes its place.
  options.holdsLinesLeftOut = [](std::string_view text) { return text.find("ODD") != std::string_view::npos; };
  WindowsFileSystem files(dir.Path(), rescue.Path());
  const SaveOutcome out = files.SaveKeepingBackup("norva.ctl", kNew, options);
  // Number 1 is taken, so the next free one is used and the file already there is left alone.
  EXPECT_EQ(out.handWrittenKept, "NORVA.CTL.bak.2");
  EXPECT_EQ(dir.Read("NORVA.CTL.bak.2"), handWritten);
  EXPECT_EQ(dir.Read("NORVA.CTL.bak.1"), "taken");
  EXPECT_EQ(dir.Read("NORVA.CTL.bak"), kOld);
  // An old file with such lines of its own takes the backup's name as ever.
  dir.Write("NORVA.CTL", handWritten);
  // Now the file being replaced and the backup both hold such lines. The backup ends in an extra
  // "2" to tell the two apart.
  dir.Write("NORVA.CTL.bak", handWritten + "2");
  const SaveOutcome again = WindowsFileSystem(dir.Path(), rescue.Path()).SaveKeepingBackup("norva.ctl", kNew, options);
  EXPECT_TRUE(again.handWrittenKept.empty());
  // Without the "2": the old backup was overwritten, since the file that replaced it holds
  // hand-written lines too.
  EXPECT_EQ(dir.Read("NORVA.CTL.bak"), handWritten);
}

TEST(WindowsFilesTest, ABackupThatCannotLieBesideTheFileGoesToTheRescueFolder) {
  TempFolder dir;
  TempFolder rescue;
  dir.Write("NORVA.CTL", kOld);
  // A directory under the backup's name blocks it, whatever rights the user has.
  std::filesystem::create_directory(dir / "NORVA.CTL.bak");
  WindowsFileSystem files(dir.Path(), rescue.Path());
  const SaveOutcome out = files.SaveKeepingBackup("norva.ctl", kNew);
  EXPECT_EQ(out.backupAside, "NORVA.CTL.bak: it is a directory");
  // ASSERT, because the lines below take the first name.
  ASSERT_EQ(rescue.Names().size(), 1u);
  EXPECT_EQ(rescue.Names()[0].rfind("nvman-NORVA.CTL.bak-", 0), 0u) << rescue.Names()[0];
  EXPECT_EQ(rescue.Read(rescue.Names()[0]), kOld);
  EXPECT_NE(out.backup.find(rescue.Names()[0]), std::string::npos) << out.backup;
  // A backup that had to go elsewhere does not stop the save.
  EXPECT_EQ(dir.Read("NORVA.CTL"), kNew);
}

TEST(WindowsFilesTest, AFailedSaveLeavesTheOldFileAndKeepsTheNewText) {
  TempFolder dir;
  TempFolder rescue;
  dir.Write("NORVA.CTL", kOld);
  WindowsFileSystem files(dir.Path(), rescue.Path());
  std::string message;
  {
    // The board's program has the file open and lets nobody replace it.
    HeldOpen board(dir / "NORVA.CTL");
    // If the file were not really held, the save would succeed and the test would prove nothing.
    ASSERT_TRUE(board.Valid());
    try {
      files.SaveKeepingBackup("norva.ctl", kNew);
      ADD_FAILURE() << "saved";
    } catch (const FileError& e) {
      message = e.what();
    }
  }
  EXPECT_EQ(message.rfind("NORVA.CTL: could not be replaced (", 0), 0u) << message;
  EXPECT_NE(message.find("; the text that was to be saved is in "), std::string::npos) << message;
  EXPECT_EQ(dir.Read("NORVA.CTL"), kOld);
  ASSERT_EQ(rescue.Names().size(), 1u);
  EXPECT_EQ(rescue.Names()[0].rfind("nvman-NORVA.CTL-", 0), 0u);
  // The rescue copy holds the new text, not the old: the old one is still in its place, and the
  // new one would otherwise be lost.
  EXPECT_EQ(rescue.Read(rescue.Names()[0]), kNew);
  EXPECT_NE(message.find(rescue.Names()[0]), std::string::npos);
  // No temporary file is left beside it.
  for (const std::string& name : dir.Names()) EXPECT_EQ(name.find(".nvman-"), std::string::npos) << name;
}

TEST(WindowsFilesTest, TheTemporaryFilesOfAKilledSaveGoWithTheNextOne) {
  TempFolder dir;
  dir.Write("NORVA.CTL", kOld);
  dir.Write(".NORVA.CTL.nvman-0a1b2c", "left by a killed save");
  dir.Write(".NORVA.CTL.nvman-3d4e5f", "a save that lives");
  dir.Write(".OTHER.nvman-000000", "another file's");
  // Stands for another save still running. Its temporary file is open and cannot be deleted, so
  // the clean-up has to pass over it without failing.
  HeldOpen living(dir / ".NORVA.CTL.nvman-3d4e5f");
  WindowsFileSystem files(dir.Path(), dir.Path());
  files.ReplaceFile("norva.ctl", kNew);
  // Of the three temporary files only the abandoned one for NORVA.CTL is gone. The one for OTHER
  // belongs to a different file and is not this save's to remove.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{".NORVA.CTL.nvman-3d4e5f", ".OTHER.nvman-000000", "NORVA.CTL"}));
}

TEST(WindowsFilesTest, RescueCopiesAreNewFilesInTheRescueFolder) {
  TempFolder dir;
  TempFolder rescue;
  WindowsFileSystem files(dir.Path(), rescue.Path());
  const std::string first = files.KeepRescueCopy("norva.ctl", "one");
  const std::string second = files.KeepRescueCopy("norva.ctl", "two");
  // The same name kept twice gives two files, so a later copy cannot overwrite an earlier one.
  EXPECT_NE(first, second);
  ASSERT_EQ(rescue.Names().size(), 2u);
  // The call returns a path, while the folder helper wants the bare file name.
  EXPECT_EQ(rescue.Read(std::filesystem::path(first).filename().string()), "one");
  EXPECT_EQ(rescue.Read(std::filesystem::path(second).filename().string()), "two");
  // The rescue folder does not exist here. The call must throw, so that a caller does not tell the
  // user of a copy that was not made.
  WindowsFileSystem nowhere(dir.Path(), dir / "missing");
  try {
    nowhere.KeepRescueCopy("norva.ctl", "three");
    ADD_FAILURE() << "kept";
  } catch (const FileError& e) {
    EXPECT_NE(e.File().find("missing"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace nv
