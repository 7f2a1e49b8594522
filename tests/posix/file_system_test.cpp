/*
 * Runs DirectoryFileSystem on real scratch directories and checks what reads, replacements and
 * saves with a backup leave behind: names, contents, modes, stamps and error texts. A test sets up
 * the directory first, then builds the file system object on it, acts, and compares the result
 * with the disk; comparing the whole directory listing also catches stray temporary or backup
 * files. Where a step has to fail, be counted or meet a mounted file, test::FaultyFiles stands in
 * for the plain class and is driven through the same calls. Where norva.ctl is a link, it is read
 * before it is saved, because a write follows a link only the way the same object has read it.
 */
#include "posix/directory_file_system.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/faulty_files.h"
#include "support/harness.h"

namespace nv {
namespace {

TEST(DirectoryFileSystemTest, NamesAreMatchedWithoutRegardToCase) {
  test::ScratchDir dir;
  dir.Write("NORVA.CTL", "upper");
  DirectoryFileSystem fs(dir.Path());
  EXPECT_TRUE(fs.Exists("norva.ctl"));
  EXPECT_EQ(fs.ReadFile("norva.ctl"), "upper");
  EXPECT_EQ(fs.Resolve("norva.ctl"), "NORVA.CTL");
  EXPECT_FALSE(fs.Exists("nvm.cfg"));
  // An empty name joined to the directory's path would lead to the directory itself, which does
  // exist; it must still count as no file.
  EXPECT_FALSE(fs.Exists(""));
}

TEST(DirectoryFileSystemTest, AnExistingFileIsReplacedUnderItsOwnName) {
  test::ScratchDir dir;
  dir.Write("Norva.Ctl", "old");
  ::chmod((dir.Path() / "Norva.Ctl").c_str(), 0640);
  DirectoryFileSystem fs(dir.Path());
  fs.ReplaceFile("norva.ctl", "new");
  // One entry in the old spelling shows two things at once: the name on disk was kept, and no
  // second "norva.ctl" was made beside it.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"Norva.Ctl"});
  EXPECT_EQ(dir.Read("Norva.Ctl"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((dir.Path() / "Norva.Ctl").c_str(), &st), 0);
  // The new text must come with the old file's mode, 0640 here. The mask drops the file type,
  // which st_mode holds as well.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(DirectoryFileSystemTest, ANewFileGetsTheNameAsSpelled) {
  test::ScratchDir dir;
  DirectoryFileSystem fs(dir.Path());
  fs.ReplaceFile("norva.ctl", "x");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"norva.ctl"});
}

TEST(DirectoryFileSystemTest, ReadBlockFillsWithZerosBehindTheEnd) {
  test::ScratchDir dir;
  dir.Write("f", "abc");
  DirectoryFileSystem fs(dir.Path());
  // From offset 1 of "abc" two bytes are left, so a request for four gives b, c and two zeros. The
  // length is passed to std::string because a plain literal would end at its first zero.
  EXPECT_EQ(fs.ReadBlock("f", 1, 4), std::string("bc\0\0", 4));
  // A block wholly past the end is no error either: it comes back in the requested length, all
  // zeros.
  EXPECT_EQ(fs.ReadBlock("f", 10, 2), std::string(2, '\0'));
}

TEST(DirectoryFileSystemTest, ErrorsNameTheFileAndTheCause) {
  test::ScratchDir dir;
  DirectoryFileSystem fs(dir.Path());
  try {
    fs.ReadFile("missing.txt");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.File(), "missing.txt");
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
  // A directory holds the name in another case than the call uses. The replacement has to match it
  // and fail, not create a NORVA.CTL beside it.
  std::filesystem::create_directory(dir.Path() / "norva.ctl");
  EXPECT_THROW(fs.ReplaceFile("NORVA.CTL", "x"), FileError);
}


TEST(DirectoryFileSystemTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  using Step = test::FaultyFiles::Step;
  for (Step step : {Step::Create, Step::Write, Step::Flush, Step::Close, Step::Rename}) {
    // Both directories are made anew for each step, so that what one failure leaves cannot hide or
    // cause a result in the next round.
    test::ScratchDir dir;
    test::ScratchDir rescue;
    dir.Write("norva.ctl", "the old control file\r\n");
    test::FaultyFiles fs(dir.Path(), rescue.Path());
    fs.FailEvery(step);
    EXPECT_THROW(fs.ReplaceFile("norva.ctl", std::string(10000, 'n')), FileError);
    EXPECT_EQ(dir.Read("norva.ctl"), "the old control file\r\n");
    // List() also returns names that begin with a dot, so a leftover temporary file would show up
    // here.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"norva.ctl"});
  }
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

// Keeps the set-ID and sticky bits along with the permissions. If stat fails, the test is marked
// as failed and the zeroed struct gives mode 0.
mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(SaveKeepingBackupTest, TheFileAsItWasStaysBesideItUnderItsNamePlusBak) {
  test::ScratchDir dir;
  test::ScratchDir rescue;
  DirectoryFileSystem fs(dir.Path(), rescue.Path());
  // No file: nothing to keep.
  SaveOutcome out = fs.SaveKeepingBackup("norva.ctl", "first\r\n");
  EXPECT_EQ(out.backup, "");
  EXPECT_FALSE(out.replaced.present);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"norva.ctl"});
  // Each save replaces the previous backup with the file it replaces.
  ::chmod((dir.Path() / "norva.ctl").c_str(), 0640);
  out = fs.SaveKeepingBackup("norva.ctl", "second\r\n");
  EXPECT_EQ(out.backup, "norva.ctl.bak");
  EXPECT_TRUE(out.replaced.present);
  EXPECT_EQ(dir.Read("norva.ctl.bak"), "first\r\n");
  out = fs.SaveKeepingBackup("norva.ctl", "third\r\n");
  EXPECT_EQ(dir.Read("norva.ctl"), "third\r\n");
  // One generation is kept: after saving first, second and third, the file holds third, the backup
  // holds second, and first is gone.
  EXPECT_EQ(dir.Read("norva.ctl.bak"), "second\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"norva.ctl", "norva.ctl.bak"}));
  // The backup has the file's permissions, not those of an older backup.
  ::chmod((dir.Path() / "norva.ctl.bak").c_str(), 0666);
  fs.SaveKeepingBackup("norva.ctl", "fourth\r\n");
  // The older backup was set to 0666 and the file has 0640. The file becomes the backup and brings
  // its 0640 along, while the new file takes over the same mode.
  EXPECT_EQ(ModeOf(dir.Path() / "norva.ctl.bak"), 0640u);
  EXPECT_EQ(ModeOf(dir.Path() / "norva.ctl"), 0640u);
  // An upper-case name gets an upper-case backup.
  test::ScratchDir upper;
  upper.Write("NORVA.CTL", "old");
  DirectoryFileSystem fsUpper(upper.Path(), rescue.Path());
  // The backup's name is built from the spelling on disk, not from the one in the call; the added
  // suffix stays lower case.
  EXPECT_EQ(fsUpper.SaveKeepingBackup("norva.ctl", "new").backup, "NORVA.CTL.bak");
  EXPECT_EQ(upper.List(), (std::vector<std::string>{"NORVA.CTL", "NORVA.CTL.bak"}));
  // Saves that succeed leave nothing in the rescue directory.
  EXPECT_EQ(rescue.List().size(), 0u);
}

// What the signal handler of the next test saw: the writes done when it ran.
volatile sig_atomic_t writesSoFar = 0;
// -1 means that the handler has not run; a count of writes can never have that value. Handler and
// interrupted code share these two variables, hence volatile sig_atomic_t.
volatile sig_atomic_t writesWhenSignalled = -1;
void NoteSignal(int) { writesWhenSignalled = writesSoFar; }

// A save written in place where the file cannot be renamed over (it is
// mounted there), with a signal arriving at its first write.
class SignalledInPlace : public test::FaultyFiles {
 public:
  SignalledInPlace(const std::filesystem::path& dir, const std::filesystem::path& rescue)
      : FaultyFiles(dir, rescue, 4) {
    MountOver("norva.ctl");
  }

 protected:
  // Marks the moment the save turns to the real file. Writes made before this, such as those to a
  // temporary file, are passed on by WriteSome without being counted and without raising the
  // signal.
  int OpenForWriting(int directory, const std::string& name) override {
    inPlace_ = true;
    return FaultyFiles::OpenForWriting(directory, name);
  }
  ssize_t WriteSome(int fd, const char* data, std::size_t size) override {
    if (!inPlace_) return FaultyFiles::WriteSome(fd, data, size);
    // raise() runs the handler before it returns unless the signal is blocked. A save that does
    // not hold signals back would therefore have the handler note 0 here.
    if (writesSoFar == 0) ::raise(SIGUSR1);
    const ssize_t done = FaultyFiles::WriteSome(fd, data, size);
    // Counted after the call has returned, so the number stands for finished writes.
    writesSoFar = writesSoFar + 1;
    return done;
  }

 private:
  bool inPlace_ = false;
};

TEST(SaveKeepingBackupTest, ASignalDuringAWriteInPlaceWaitsForTheWholeFile) {
  test::ScratchDir dir;
  test::ScratchDir rescue;
  dir.Write("norva.ctl", "LOGPATH C:\\OLD\r\n");
  // The previous action goes into before and is put back right after the save, so that later tests
  // do not run with this handler.
  struct sigaction note {}, before {};
  note.sa_handler = NoteSignal;
  ::sigemptyset(&note.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &note, &before), 0);
  // The counters are globals and would keep their values if the test were repeated in one process.
  // A count other than 0 would also keep WriteSome from raising the signal.
  writesSoFar = 0;
  writesWhenSignalled = -1;
  SignalledInPlace fs(dir.Path(), rescue.Path());
  const std::string text = "LOGPATH C:\\A NEW AND LONGER PATH\r\n";
  const SaveOutcome out = fs.SaveKeepingBackup("norva.ctl", text);
  ::sigaction(SIGUSR1, &before, nullptr);
  EXPECT_TRUE(out.inPlace);
  EXPECT_EQ(dir.Read("norva.ctl"), text);
  ASSERT_GT(writesSoFar, 1) << "the write took one call: nothing to interrupt";
  // If the text takes n writes, a signal held back until the end notes n. One delivered at once
  // notes 0, and one let through between two writes notes something in between. With a single
  // write there would be no middle to test, which is why more than one is required first.
  EXPECT_EQ(writesWhenSignalled, writesSoFar) << "the signal came in the middle of the write in place";
}

TEST(SaveKeepingBackupTest, TheStampOfTheReplacedFileTellsAnOutsideChange) {
  test::ScratchDir dir;
  dir.Write("norva.ctl", "as read\r\n");
  DirectoryFileSystem fs(dir.Path());
  FileStamp read;
  EXPECT_EQ(fs.ReadFileAndStamp("norva.ctl", read), "as read\r\n");
  EXPECT_TRUE(read.present);
  EXPECT_EQ(fs.StampOf("norva.ctl"), read);
  // Someone else replaces it: another inode, another size.
  dir.Write("other", "changed outside\r\n");
  std::filesystem::rename(dir.Path() / "other", dir.Path() / "norva.ctl");
  EXPECT_NE(fs.StampOf("norva.ctl"), read);
  const SaveOutcome out = fs.SaveKeepingBackup("norva.ctl", "saved\r\n");
  // The outcome carries the stamp of the file that the save really replaced. A caller compares it
  // with the stamp from its own read to notice the outside change; the save itself goes ahead, and
  // the outsider's text survives as the backup.
  EXPECT_NE(out.replaced, read);
  EXPECT_EQ(dir.Read("norva.ctl.bak"), "changed outside\r\n");
}

// Sizes and dates past what 32 bits hold (a 32-bit build's off_t and time_t
// unless they are made 64-bit): a file dated after January 2038 is read and
// stamped with its date, one over 2 GiB (sparse here) is refused with its size.
TEST(DirectoryFileSystemTest, DatesAfter2038AndSizesOver2GiBAreToldAsTheyAre) {
  struct Case {
    const char* what;
    std::int64_t size;
    std::int64_t modifiedSeconds;  // since the epoch
  };
  // 8 is the length of "; line" with its CR and LF, so those rows leave the file's text as it is.
  // Cut to 32 bits, 4 GiB and a byte would become 1, a size that looks harmless and would be read.
  const Case cases[] = {
      {"dated 2040-01-01", 8, 2208988800},
      {"dated 2106-02-08, past 32 unsigned bits too", 8, 4294967296 + 86400},
      {"3 GiB", std::int64_t{3} << 30, 1700000000},
      {"4 GiB and a byte, dated 2040", (std::int64_t{4} << 30) + 1, 2208988800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    dir.Write("norva.ctl", "; line\r\n");
    const std::string path = (dir.Path() / "norva.ctl").string();
    // Growing the file this way adds a hole that reads as zeros and takes up no disk blocks.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.size)), 0) << std::strerror(errno);
    const timespec times[2] = {{static_cast<time_t>(c.modifiedSeconds), 500},
                               {static_cast<time_t>(c.modifiedSeconds), 500}};
    // Must come after the truncate, which sets the modification time itself.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
    DirectoryFileSystem fs(dir.Path());
    const FileStamp stamp = fs.StampOf("norva.ctl");
    EXPECT_TRUE(stamp.present);
    EXPECT_EQ(stamp.size, static_cast<std::uint64_t>(c.size));
    // The extra 500 ns show that the stamp keeps more than whole seconds. The product fits a
    // signed 64-bit number even for the 2106 row, at about 4.3e18.
    EXPECT_EQ(stamp.modifiedNs, c.modifiedSeconds * 1000000000 + 500);
    if (static_cast<std::uint64_t>(c.size) <= kMaxFileSize) {
      FileStamp read;
      EXPECT_EQ(fs.ReadFileAndStamp("norva.ctl", read), "; line\r\n");
      EXPECT_EQ(read, stamp);
    } else {
      try {
        fs.ReadFile("norva.ctl");
        // Records the failure without leaving the function, so the remaining rows still run.
        ADD_FAILURE() << "read";
      } catch (const FileError& e) {
        // For 3 GiB the text must say 3221225472; a size squeezed into a signed 32-bit number
        // would read -1073741824.
        EXPECT_EQ(std::string(e.what()), "norva.ctl: could not be read (it is " + std::to_string(c.size) +
                                             " bytes; the limit is " + std::to_string(kMaxFileSize) + ")");
      }
    }
  }
}

TEST(ReplaceFileTest, TemporaryFilesOfKilledSavesAreRemovedAtTheNextSave) {
  test::ScratchDir dir;
  dir.Write("norva.ctl", "old");
  dir.Write("NVM.CFG", " 1 \r\n");
  // What killed saves leave: a dot, the file's name, ".nvman-" and six letters or digits.
  const std::vector<std::string> stale = {".norva.ctl.nvman-AbC123", ".norva.ctl.nvman-zzzzzz",
                                          ".norva.ctl.bak.nvman-Q1w2E3", ".NVM.CFG.nvman-000000"};
  // Anything else stays: a user's own hidden copies among them, whose names a
  // temporary file without the program's mark could have had.
  const std::vector<std::string> kept = {".norva.ctl.backup",       ".norva.ctl.AbC123",     ".NVM.CFG.before",
                                         ".norva.ctl.nvman-AbC12",  ".norva.ctl.nvman-AbC1234",
                                         "norva.ctl.nvman-AbC123",  ".other.ctl.nvman-AbC123",
                                         ".norva.ctl.nvman-Ab-123", ".norva.ctl.xvman-AbC123"};
  for (const std::string& name : stale) dir.Write(name, "left by a killed save");
  // Several of these miss the pattern by one detail: five or seven characters at the end, a hyphen
  // among the six, no leading dot, another mark, or the name of a file that is not saved here.
  for (const std::string& name : kept) dir.Write(name, "someone's file");
  std::filesystem::create_directory(dir.Path() / ".norva.ctl.nvman-Dir123");  // not a file: stays
  std::filesystem::create_symlink("norva.ctl", dir.Path() / ".norva.ctl.nvman-Lnk123");  // a link: stays

  DirectoryFileSystem fs(dir.Path());
  // This save clears the leftovers of norva.ctl and of its backup. The next call is spelled in
  // lower case but has to clear those named after NVM.CFG, the spelling on disk.
  fs.SaveKeepingBackup("norva.ctl", "new");
  fs.ReplaceFile("nvm.cfg", " 2 \r\n");
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(),
                  {".norva.ctl.nvman-Dir123", ".norva.ctl.nvman-Lnk123", "NVM.CFG", "norva.ctl", "norva.ctl.bak"});
  // The comparison goes element by element, so the appended names have to be sorted in among the
  // kept ones.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.List(), expected);
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

TEST(ReplaceFileTest, ATemporaryFileThatALiveSaveHoldsIsNotRemoved) {
  // norva.ctl leads into another directory, where saves of another data
  // directory may be at work: the clean-up there, as here, removes only the
  // temporary files nobody holds locked (a live save locks its own).
  test::ScratchDir dir;
  test::ScratchDir other;
  other.Write("control", "LOGPATH C:\\OLD\r\n");
  std::filesystem::create_symlink(other.Path() / "control", dir.Path() / "norva.ctl");
  dir.Write("NVM.CFG", " 1 \r\n");
  const std::vector<std::pair<const test::ScratchDir*, std::string>> held = {
      {&other, ".control.nvman-Held01"}, {&dir, ".NVM.CFG.nvman-Held02"}};
  // The temporary files for norva.ctl lie beside the link's target and carry its name, control.
  // Those for the backup lie beside the link, under the link's name.
  const std::vector<std::pair<const test::ScratchDir*, std::string>> dead = {
      {&other, ".control.nvman-Dead01"}, {&dir, ".NVM.CFG.nvman-Dead02"}, {&dir, ".norva.ctl.bak.nvman-Dead03"}};
  std::vector<int> locks;
  for (const auto& [where, name] : held) {
    where->Write(name, "a save at work");
    const int fd = ::open((where->Path() / name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file, not to the process. The file system's own open of the
    // same name therefore meets this lock as if another program held it. LOCK_NB makes a conflict
    // fail here instead of hanging the test.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // The descriptors stay open until the checks are done, because closing one would release its
    // lock and make the file look abandoned.
    locks.push_back(fd);
  }
  for (const auto& [where, name] : dead) where->Write(name, "left by a killed save");
  test::ScratchDir rescue;
  DirectoryFileSystem fs(dir.Path(), rescue.Path());
  // Without this read the save below would not go through the link.
  fs.ReadFile("norva.ctl");
  fs.ReadFile("NVM.CFG");
  fs.SaveKeepingBackup("norva.ctl", "LOGPATH C:\\NEW\r\n");
  fs.ReplaceFile("NVM.CFG", " 2 \r\n");
  for (const auto& [where, name] : held) EXPECT_TRUE(where->Has(name)) << name << " was removed while held";
  for (const auto& [where, name] : dead) EXPECT_FALSE(where->Has(name)) << name << " stayed";
  for (int fd : locks) ::close(fd);
  EXPECT_EQ(other.Read("control"), "LOGPATH C:\\NEW\r\n");
}

TEST(SaveKeepingBackupTest, AnOrdinarySaveFlushesOnceAndCopiesNoBackup) {
  using Step = test::FaultyFiles::Step;
  struct Case {
    const char* what;
    bool throughLink;
    // Expected number of calls per step. Through the link, the two creates are the new text beside
    // real/control and the copy that becomes norva.ctl.bak; both are flushed, and no hard link is
    // attempted.
    int creates, flushes, directoryFlushes, links;
  };
  const std::vector<Case> cases = {
      // The backup is a second name of the old file: nothing to copy or flush.
      {"a file in the directory", false, 1, 1, 1, 1},
      // A link's file is copied beside the link, and both directories flushed.
      {"a file reached through a link", true, 2, 2, 2, 0},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    test::ScratchDir rescue;
    if (c.throughLink) {
      std::filesystem::create_directory(dir.Path() / "real");
      dir.Write("real/control", "LOGPATH C:\\OLD\r\n");
      std::filesystem::create_symlink("real/control", dir.Path() / "norva.ctl");
    } else {
      dir.Write("norva.ctl", "LOGPATH C:\\OLD\r\n");
    }
    test::FaultyFiles fs(dir.Path(), rescue.Path());
    fs.ReadFile("norva.ctl");
    const SaveOutcome out = fs.SaveKeepingBackup("norva.ctl", "LOGPATH C:\\NEW\r\n");
    auto count = [&fs](Step step) {
      return static_cast<int>(std::count_if(fs.calls.begin(), fs.calls.end(),
                                            [step](const test::FaultyFiles::Call& call) { return call.step == step; }));
    };
    EXPECT_EQ(count(Step::Create), c.creates) << c.what;
    EXPECT_EQ(count(Step::Flush), c.flushes) << c.what;
    EXPECT_EQ(count(Step::FlushDirectory), c.directoryFlushes) << c.what;
    EXPECT_EQ(count(Step::Link), c.links) << c.what;
    EXPECT_EQ(out.backup, "norva.ctl.bak") << c.what;
    EXPECT_EQ(dir.Read("norva.ctl.bak"), "LOGPATH C:\\OLD\r\n") << c.what;
    // A second name for the link itself would lead to real/control and thus to the new text, so
    // the backup has to be a file of its own.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.Path() / "norva.ctl.bak")) << c.what;
  }
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

// The rescue file is what the sysop copies back over the control file: it is
// kept only where no other user can swap it meanwhile.
TEST(SaveKeepingBackupTest, TheRescueFileIsKeptOnlyWhereNobodyElseCanSwapIt) {
  // kept tells whether the rescue directory's mode lets the text stay there. Write permission for
  // others without the sticky bit rules it out, and the 0770 row shows that group write alone is
  // enough.
  struct Case {
    mode_t mode;
    bool kept;
  };
  const Case cases[] = {
      {0700, true},
      {01777, true},  // sticky, as /tmp: only a file's owner may remove or rename it
      {0777, false},
      {0770, false},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    test::ScratchDir rescue;
    ASSERT_EQ(::chmod(rescue.Path().c_str(), c.mode), 0);
    dir.Write("norva.ctl", "LOGPATH C:\\OLD\r\n");
    test::FaultyFiles fs(dir.Path(), rescue.Path());
    fs.ReadFile("norva.ctl");
    // Set after the read, so that the failure hits the save, at the point where the new text would
    // take the file's name. That leaves a text to be rescued.
    fs.FailEvery(test::FaultyFiles::Step::Rename);
    try {
      fs.SaveKeepingBackup("norva.ctl", "LOGPATH C:\\NEW\r\n");
      ADD_FAILURE() << "the save did not fail";
    } catch (const FileError& e) {
      const std::string message = e.what();
      EXPECT_EQ(rescue.List().size(), c.kept ? 1u : 0u) << std::oct << c.mode << ": " << message;
      // The phrase must appear exactly when nothing was kept: a sysop must neither look for a
      // rescue file that is not there nor miss one that is.
      EXPECT_EQ(message.find("could not be kept in") != std::string::npos, !c.kept) << message;
      if (!c.kept) {
        EXPECT_NE(message.find("not sticky"), std::string::npos) << message;
      }
    }
    // Whether or not the rescue worked, the control file still holds its old text.
    EXPECT_EQ(dir.Read("norva.ctl"), "LOGPATH C:\\OLD\r\n");
  }
}

}  // namespace
}  // namespace nv
