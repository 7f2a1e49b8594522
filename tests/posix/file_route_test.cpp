// The way a name leads to a file, and writes that keep to the way the name
// was read: a name that has become a link, a link that leads elsewhere or to
// no file, a link never read through, a directory swapped under the program.
// Nothing is written outside the way that was read; an editor's new file
// under the same plain name is an outside change, saved over and told.
#include "posix/file_route.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "posix/directory_file_system.h"
#include "support/harness.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

TEST(FollowNameTest, LinkByLinkToTheFileAndItsDirectory) {
  test::ScratchDir dir;
  fs::create_directories(dir.Path() / "a" / "b");
  dir.Write("plain", "p");
  dir.Write("a/b/file", "f");
  fs::create_symlink("a/b/file", dir.Path() / "relative");
  fs::create_symlink((dir.Path() / "a" / "b" / "file").string(), dir.Path() / "absolute");
  // A relative link is read from the directory that holds it: a/up leads to "relative" at the top,
  // and from there to a/b/file. The name "chain" therefore passes three links, listed in the order
  // they were met.
  fs::create_symlink("../relative", dir.Path() / "a" / "up");
  fs::create_symlink("a/up", dir.Path() / "chain");
  fs::create_symlink("a/b/", dir.Path() / "todir");
  fs::create_symlink("a/b/gone", dir.Path() / "nofile");
  fs::create_symlink("nowhere/file", dir.Path() / "nodir");
  fs::create_symlink("loop2", dir.Path() / "loop1");
  fs::create_symlink("loop1", dir.Path() / "loop2");
  // The directory is recognised by its inode, so a route that ends in a/b counts as such whatever
  // text led there.
  struct stat b {};
  ASSERT_EQ(::stat((dir.Path() / "a" / "b").c_str(), &b), 0);
  struct Case {
    const char* name;
    int error;
    std::vector<std::string> links;
    const char* file;  // the name in the directory it ends in
    bool exists;
    bool endsInB;      // in a/b
  };
  // A missing last name, or even a missing directory on the way, is no error: the route comes back
  // with exists false and the name that was looked for. Only the loop gives an error. A link text
  // ending in a slash leads to the directory itself, named ".".
  const std::vector<Case> cases = {
      {"plain", 0, {}, "plain", true, false},
      {"missing", 0, {}, "missing", false, false},
      {"relative", 0, {"a/b/file"}, "file", true, true},
      {"absolute", 0, {(dir.Path() / "a" / "b" / "file").string()}, "file", true, true},
      {"chain", 0, {"a/up", "../relative", "a/b/file"}, "file", true, true},
      {"todir", 0, {"a/b/"}, ".", true, true},
      {"nofile", 0, {"a/b/gone"}, "gone", false, true},
      {"nodir", 0, {"nowhere/file"}, "file", false, false},
      {"loop1", ELOOP, {}, "", false, false},
  };
  const Descriptor top = OpenDirectory(AT_FDCWD, dir.Path().string());
  ASSERT_TRUE(top.Valid());
  for (const Case& c : cases) {
    Route r;
    ASSERT_EQ(FollowName(top.Get(), c.name, r), c.error) << c.name;
    // After an error only the returned code counts; the route is not looked at.
    if (c.error != 0) continue;
    EXPECT_EQ(r.way.links, c.links) << c.name;
    EXPECT_EQ(r.way.name, c.file) << c.name;
    EXPECT_EQ(r.exists, c.exists) << c.name;
    EXPECT_EQ(r.way.directoryInode == static_cast<std::uint64_t>(b.st_ino), c.endsInB) << c.name;
    if (c.exists) {
      // The status belongs to the file at the end of the way, never to a link passed on it.
      EXPECT_FALSE(S_ISLNK(r.st.st_mode)) << c.name;
    }
  }
}

// What a save finds when someone has been at the files meanwhile.
struct Meddling {
  const char* what;
  bool linkAtStart;  // norva.ctl is a link to real/control at start (else a file, or none)
  // Also decides whether the name is read before the meddling. Without a read there is no earlier
  // way to compare with, so a link found at the save is one never read through.
  bool fileAtStart;
  std::function<void(const test::ScratchDir&)> meddle;
  const char* refusal;  // the start of the reason; nullptr: saved
};

// Each case sets up the name, reads it if there is a file, lets the meddling happen and then
// saves. A plain name may change its file freely; a link must still lead the same way to an
// existing file.
TEST(FileWayTest, AWriteKeepsToTheWayTheNameWasRead) {
  test::ScratchDir victimDir;
  const fs::path victim = victimDir.Path() / "victim";
  const std::string victimText = "root:x:0:0::/root:/bin/sh\n";
  // The rename puts a different file under the same name, as many editors do, so a save that
  // insisted on the inode it had read would wrongly refuse here.
  auto replaceByRename = [](const test::ScratchDir& d, const std::string& name, const std::string& text) {
    d.Write(name + ".new", text);
    fs::rename(d.Path() / (name + ".new"), d.Path() / name);
  };
  const std::vector<Meddling> cases = {
      {"an editor saves the file anew under its name", false, true,
       [&](const test::ScratchDir& d) { replaceByRename(d, "norva.ctl", "LOGPATH C:\\EDITOR\r\n"); }, nullptr},
      {"the file is removed", false, true, [](const test::ScratchDir& d) { fs::remove(d.Path() / "norva.ctl"); },
       nullptr},
      {"a file appears where there was none", false, false,
       [](const test::ScratchDir& d) { d.Write("norva.ctl", "LOGPATH C:\\NEW\r\n"); }, nullptr},
      {"an editor saves the link's file anew", true, true,
       [&](const test::ScratchDir& d) { replaceByRename(d, "real/control", "LOGPATH C:\\EDITOR\r\n"); }, nullptr},
      {"the file becomes a link", false, true,
       [&](const test::ScratchDir& d) {
         fs::remove(d.Path() / "norva.ctl");
         fs::create_symlink(victim, d.Path() / "norva.ctl");
       },
       "has become a link to '"},
      {"the file becomes a link whose text holds control bytes", false, true,
       [](const test::ScratchDir& d) {
         fs::remove(d.Path() / "norva.ctl");
         // The literal is split because the 2 is a hex digit and would be taken into the escape
         // \x9b. The reason must show the control bytes as printable text.
         fs::create_symlink("\x1b]0;owned\x07\x9b" "2J", d.Path() / "norva.ctl");
       },
       "has become a link to '\\x1B]0;owned\\x07\\x9B2J' since nvman read it"},
      {"a link appears where there was none", false, false,
       [&](const test::ScratchDir& d) { fs::create_symlink(victim, d.Path() / "norva.ctl"); },
       "is a link to '"},
      {"the link leads elsewhere", true, true,
       [&](const test::ScratchDir& d) {
         fs::remove(d.Path() / "norva.ctl");
         fs::create_symlink(victim, d.Path() / "norva.ctl");
       },
       "now leads to '"},
      {"the link's directory is swapped", true, true,
       [&](const test::ScratchDir& d) {
         fs::rename(d.Path() / "real", d.Path() / "was-real");
         fs::create_symlink(victimDir.Path(), d.Path() / "real");
         // The victim takes the name "control", so the unchanged link text real/control now
         // reaches it. Comparing link texts alone would miss this; the directory has to be
         // compared as well.
         fs::rename(victim, victimDir.Path() / "control");
       },
       "is still a link to 'real/control', but that now leads to another file's place"},
      {"the link's file is swapped for a link", true, true,
       [&](const test::ScratchDir& d) {
         fs::remove(d.Path() / "real" / "control");
         // The way grows from one link to two, which is why the reason lists both in order.
         fs::create_symlink(victim, d.Path() / "real" / "control");
       },
       "now leads to 'real/control' then '"},
      {"the link becomes a file", true, true,
       [](const test::ScratchDir& d) {
         fs::remove(d.Path() / "norva.ctl");
         d.Write("norva.ctl", "LOGPATH C:\\PLAIN\r\n");
       },
       "is no longer the link to 'real/control' that nvman read it through"},
      {"the link's file is removed", true, true, [](const test::ScratchDir& d) { fs::remove(d.Path() / "real/control"); },
       "is a link to 'real/control', which leads to no file now"},
  };
  for (const Meddling& c : cases) {
    // All cases share the victim's directory, and the swapped-directory case leaves the victim
    // renamed to "control", so both names are put right before each turn.
    victimDir.Write("victim", victimText);
    fs::remove(victimDir.Path() / "control");
    test::ScratchDir dir;
    test::ScratchDir rescue;
    fs::create_directory(dir.Path() / "real");
    if (c.linkAtStart) {
      dir.Write("real/control", "LOGPATH C:\\OLD\r\n");
      fs::create_symlink("real/control", dir.Path() / "norva.ctl");
    } else if (c.fileAtStart) {
      dir.Write("norva.ctl", "LOGPATH C:\\OLD\r\n");
    }
    DirectoryFileSystem files(dir.Path(), rescue.Path());
    FileStamp stamp;
    // This read fixes the way that the save below is held to, so it must come before the meddling.
    if (c.fileAtStart) files.ReadFileAndStamp("norva.ctl", stamp);
    c.meddle(dir);
    const std::string saved = "LOGPATH C:\\SAVED\r\n";
    std::string reason;
    try {
      files.SaveKeepingBackup("norva.ctl", saved);
    } catch (const FileError& e) {
      reason = e.Reason();
    }
    // The file the way led to now is untouched, wherever it lies.
    for (const char* name : {"victim", "control"}) {
      // Which name exists depends on the case: "control" after the directory swap, otherwise
      // "victim".
      if (victimDir.Has(name)) {
        EXPECT_EQ(victimDir.Read(name), victimText) << c.what;
      }
    }
    if (!c.refusal) {
      EXPECT_EQ(reason, "") << c.what;
      EXPECT_EQ(dir.Read("norva.ctl"), saved) << c.what;
      EXPECT_TRUE(rescue.List().empty()) << c.what;
      continue;
    }
    // rfind from position 0 matches only at the start, so this checks a prefix; the rest may hold
    // paths that differ from run to run.
    EXPECT_EQ(reason.rfind(c.refusal, 0), 0u) << c.what << ": " << reason;
    EXPECT_NE(reason.find("; nothing was written there; the text that was to be saved is in "), std::string::npos)
        << c.what << ": " << reason;
    // A refused save must not lose the text: exactly one rescue file holds all of it, and no
    // backup was made beside the name.
    ASSERT_EQ(rescue.List().size(), 1u) << c.what;
    EXPECT_EQ(rescue.Read(rescue.List()[0]), saved) << c.what;
    EXPECT_FALSE(dir.Has("norva.ctl.bak")) << c.what;
  }
}

TEST(FileWayTest, ADirectorySwappedUnderTheProgramCannotRedirectTheSave) {
  test::ScratchDir top;
  test::ScratchDir rescue;
  const fs::path data = top.Path() / "norva";
  fs::create_directory(data);
  top.Write("norva/norva.ctl", "LOGPATH C:\\READ\r\n");
  // Made while the directory still has its first name; the saves below must follow that directory,
  // not the path.
  DirectoryFileSystem files(data, rescue.Path());
  EXPECT_EQ(files.ReadFile("norva.ctl"), "LOGPATH C:\\READ\r\n");
  // Someone renames the directory away and puts another in its place.
  fs::rename(data, top.Path() / "moved");
  fs::create_directory(data);
  top.Write("norva/norva.ctl", "LOGPATH C:\\SOMEONE ELSE'S\r\n");
  files.SaveKeepingBackup("norva.ctl", "LOGPATH C:\\SAVED\r\n");
  // NVM.CFG was never read, yet it too must land in the moved directory: the hold is on the
  // directory, not on single files read.
  files.ReplaceFile("NVM.CFG", " 2 \r\n");
  // Saved where it was read; the directory put in its place is left alone.
  EXPECT_EQ(top.Read("moved/norva.ctl"), "LOGPATH C:\\SAVED\r\n");
  EXPECT_EQ(top.Read("moved/norva.ctl.bak"), "LOGPATH C:\\READ\r\n");
  EXPECT_EQ(top.Read("moved/NVM.CFG"), " 2 \r\n");
  EXPECT_EQ(top.Read("norva/norva.ctl"), "LOGPATH C:\\SOMEONE ELSE'S\r\n");
  EXPECT_EQ(fs::directory_entry(data / "norva.ctl.bak").exists(), false);
  EXPECT_EQ(fs::directory_entry(data / "NVM.CFG").exists(), false);
}


// A file is read whole whatever fstat said of its size: more than said (it
// grew, or a pipe, which says 0), less, or exactly; past the limit is EFBIG.
TEST(ReadToEndTest, TheWholeFileWhateverItsSizeWasSaidToBeAndNotPastTheLimit) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string bytes(10000, 'x');
  // With no reader yet, the bytes must fit in the pipe's buffer or this write would block. Closing
  // the write end then lets the reader see the end instead of waiting for more.
  ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(ends[1]);
  // Old content must be replaced, not added to.
  std::string text = "left over";
  EXPECT_EQ(ReadToEnd(ends[0], 0, 1u << 20, text), 0);
  ::close(ends[0]);
  EXPECT_EQ(text, bytes);

  test::ScratchDir dir;
  dir.Write("file", "0123456789");
  // Sizes said too small (0 and 3), exact (10) and too large (50) give the same ten bytes. The
  // file is opened anew each time so that reading starts at its beginning.
  for (const std::uint64_t expected : {0u, 3u, 10u, 50u}) {
    const int fd = ::open((dir.Path() / "file").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadToEnd(fd, expected, 1u << 20, text), 0) << expected;
    EXPECT_EQ(text, "0123456789") << expected;
    ::close(fd);
  }
  for (const std::uint64_t limit : {9u, 10u}) {
    const int fd = ::open((dir.Path() / "file").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The limit itself is allowed: ten bytes pass with a limit of 10 and give EFBIG with 9.
    EXPECT_EQ(ReadToEnd(fd, 0, limit, text), limit < 10 ? EFBIG : 0) << limit;
    ::close(fd);
  }
  // A failed read comes back as its errno value, not as an exception.
  EXPECT_EQ(ReadToEnd(-1, 0, 10, text), EBADF);
}

}  // namespace
}  // namespace nv
