// Only regular files are data: a FIFO or a device node under a data file's
// name (or at the end of a symlink) is refused by name, saying what it is,
// without hanging and without being replaced; a file larger than the limit is
// refused with its size and the limit. A symlink to a regular file is read and
// written through.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "posix/directory_file_system.h"
#include "platform/keys.h"
#include "shell/run.h"
#include "support/harness.h"

namespace nv {
namespace {

enum class Node { Fifo, Device };

// Makes a FIFO, or a character device like /dev/null (which needs root).
bool MakeNode(const std::filesystem::path& p, Node node) {
  if (node == Node::Fifo) return ::mkfifo(p.c_str(), 0666) == 0;
  return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

const char* KindOf(Node node) { return node == Node::Fifo ? "it is a FIFO" : "it is a character device"; }

bool IsNode(const std::filesystem::path& p, Node node) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  return node == Node::Fifo ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode);
}

// The reason of the FileError that call throws, naming file; "" when none.
template <typename Call>
std::string ReasonOf(Call call, const std::string& file) {
  try {
    call();
  } catch (const FileError& e) {
    if (e.File() != file) return "(names " + e.File() + ")";
    return e.Reason();
  }
  return "";
}

// A failing test must not hang the whole run: an alarm ends it instead.
class Deadline {
 public:
  Deadline() { ::alarm(60); }
  ~Deadline() { ::alarm(0); }
};

TEST(HostileFilesTest, AFifoOrADeviceIsRefusedByEveryCallAndNeverReplaced) {
  Deadline deadline;
  bool skippedDevices = false;
  for (Node node : {Node::Fifo, Node::Device}) {
    for (bool throughLink : {false, true}) {
      const std::string what = std::string(KindOf(node)) + (throughLink ? ", through a symlink" : "");
      test::ScratchDir dir;  // private: mode 0700
      test::ScratchDir rescue;
      const std::filesystem::path nodePath = dir.Path() / (throughLink ? "elsewhere" : "norva.ctl");
      if (!MakeNode(nodePath, node)) {
        skippedDevices = true;
        continue;
      }
      if (throughLink) std::filesystem::create_symlink("elsewhere", dir.Path() / "norva.ctl");
      DirectoryFileSystem fs(dir.Path(), rescue.Path());
      const std::string read = std::string("could not be read (") + KindOf(node) + ")";
      const std::string written = std::string("could not be written (") + KindOf(node) + ")";
      EXPECT_TRUE(fs.Exists("norva.ctl")) << what;
      EXPECT_EQ(ReasonOf([&] { fs.ReadFile("norva.ctl"); }, "norva.ctl"), read) << what;
      FileStamp stamp;
      EXPECT_EQ(ReasonOf([&] { fs.ReadFileAndStamp("norva.ctl", stamp); }, "norva.ctl"), read) << what;
      EXPECT_EQ(ReasonOf([&] { fs.ReadBlock("norva.ctl", 0, 1421); }, "norva.ctl"), read) << what;
      EXPECT_EQ(ReasonOf([&] { fs.ReplaceFile("norva.ctl", "new"); }, "norva.ctl"), written) << what;
      const std::string saved = ReasonOf([&] { fs.SaveKeepingBackup("norva.ctl", "new"); }, "norva.ctl");
      EXPECT_EQ(saved.rfind(written + "; the text that was to be saved is in ", 0), 0u) << what << ": " << saved;
      EXPECT_NO_THROW(fs.CreateIfMissing("norva.ctl")) << what;
      // Still the node, still reached the same way; nothing beside it.
      EXPECT_TRUE(IsNode(nodePath, node)) << what;
      EXPECT_EQ(std::filesystem::is_symlink(dir.Path() / "norva.ctl"), throughLink) << what;
      EXPECT_EQ(dir.List().size(), throughLink ? 2u : 1u) << what;
    }
  }
  if (skippedDevices) GTEST_SKIP() << "device nodes need root (mknod); only FIFOs were tried";
}

// The keys that make the program read each data file, whether that is at
// start, and whether at Save (which then keeps the session's text).
struct DataFile {
  const char* name;
  std::vector<int> keys;
  bool atStart;
  bool atSave;
};
const std::vector<DataFile> kDataFiles = {
    {"QUICKCFG.DAT", {'E', key::Enter}, false, true},
    {"NVM.CFG", {'E', key::Down, key::Enter}, true, false},
    {"norva.ctl", {'E', key::Down, key::Enter}, true, false},
    {"nv_man.hlp", test::KeysToSetting("Node", {key::Esc, key::Esc, 'E', key::Down, key::Enter}), false, false},  // the Node screen's help
};

// The message of a data file that could not be read: the reason alone at
// start, where nothing was edited yet; while the session runs the reason and
// where the settings as edited were kept; at Save the reason and where the
// text to be saved was kept.
void ExpectReadError(const ProgramResult& r, const DataFile& f, const std::string& reason, const std::string& what) {
  const std::string told = std::string(f.name) + ": " + reason;
  if (f.atStart) {
    EXPECT_EQ(r.errorText, told) << what;
    return;
  }
  if (!f.atSave) {
    EXPECT_EQ(r.errorText.rfind(told + "; nothing was saved: the settings as edited are in ", 0), 0u)
        << what << ": " << r.errorText;
    return;
  }
  EXPECT_EQ(r.errorText.rfind(told + "; norva.ctl was not saved; the text that was to be saved is in ", 0), 0u)
      << what << ": " << r.errorText;
}

void GiveAllFiles(test::ProgramHarness& h) {
  h.GiveQuickCfg({{2, 280, 1, 0}});
  h.dir.Write("NVM.CFG", " 1 \r\n");
  h.dir.Write("norva.ctl", "LOGPATH C:\\LOG\r\n");
  h.dir.Write("nv_man.hlp", test::HelpFileBytes({{1, {"the node page"}}}));
}

TEST(HostileFilesTest, AFifoOrADeviceAsEachDataFileEndsTheProgramNamingIt) {
  Deadline deadline;
  bool skippedDevices = false;
  for (Node node : {Node::Fifo, Node::Device}) {
    for (const DataFile& f : kDataFiles) {
      const std::string what = std::string(f.name) + " as " + KindOf(node);
      test::ProgramHarness h;
      GiveAllFiles(h);
      std::filesystem::remove(h.dir.Path() / f.name);
      if (!MakeNode(h.dir.Path() / f.name, node)) {
        skippedDevices = true;
        continue;
      }
      h.keys.Add(f.keys);
      const ProgramResult r = h.Run();
      EXPECT_EQ(r.status, 1) << what;
      ExpectReadError(r, f, std::string("could not be read (") + KindOf(node) + ")", what);
      EXPECT_EQ(h.keys.Consumed() == 0, f.atStart) << what;
      EXPECT_TRUE(IsNode(h.dir.Path() / f.name, node)) << what;
    }
  }
  if (skippedDevices) GTEST_SKIP() << "device nodes need root (mknod); only FIFOs were tried";
}

TEST(HostileFilesTest, AFileOverTheSizeLimitIsRefusedWithItsSizeAndTheLimit) {
  // Sparse: 4 GiB that take no room on the disk.
  const std::uint64_t huge = std::uint64_t{4} << 30;
  for (const DataFile& f : kDataFiles) {
    test::ProgramHarness h;
    GiveAllFiles(h);
    std::filesystem::resize_file(h.dir.Path() / f.name, huge);
    h.keys.Add(f.keys);
    const ProgramResult r = h.Run();
    EXPECT_EQ(r.status, 1) << f.name;
    ExpectReadError(r, f, "could not be read (it is 4294967296 bytes; the limit is " + std::to_string(kMaxFileSize) + ")",
                    f.name);
  }
  // The limit itself is allowed; one byte more is not.
  test::ScratchDir dir;
  DirectoryFileSystem fs(dir.Path());
  dir.Write("f", "");
  std::filesystem::resize_file(dir.Path() / "f", kMaxFileSize);
  EXPECT_EQ(fs.ReadFile("f").size(), kMaxFileSize);
  std::filesystem::resize_file(dir.Path() / "f", kMaxFileSize + 1);
  EXPECT_EQ(ReasonOf([&] { fs.ReadFile("f"); }, "f"),
            "could not be read (it is " + std::to_string(kMaxFileSize + 1) + " bytes; the limit is " +
                std::to_string(kMaxFileSize) + ")");
  EXPECT_GE(kMaxFileSize, std::uint64_t{1} << 20);
}

TEST(HostileFilesTest, ASymlinkToARegularFileIsWrittenThrough) {
  test::ScratchDir dir;
  test::ScratchDir rescue;
  std::filesystem::create_directory(dir.Path() / "real");
  dir.Write("real/control.txt", "old\r\n");
  dir.Write("real/mailer.txt", " 1 \r\n");
  std::filesystem::create_symlink("real/control.txt", dir.Path() / "norva.ctl");
  std::filesystem::create_symlink("real/mailer.txt", dir.Path() / "NVM.CFG");
  DirectoryFileSystem fs(dir.Path(), rescue.Path());
  // Read first, as the program reads them at start: a write follows a link only the way it was read.
  EXPECT_EQ(fs.ReadFile("norva.ctl"), "old\r\n");
  EXPECT_EQ(fs.ReadFile("NVM.CFG"), " 1 \r\n");
  const SaveOutcome out = fs.SaveKeepingBackup("norva.ctl", "new\r\n");
  fs.ReplaceFile("NVM.CFG", " 2 \r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "norva.ctl"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "NVM.CFG"));
  EXPECT_EQ(dir.Read("real/control.txt"), "new\r\n");
  EXPECT_EQ(dir.Read("real/mailer.txt"), " 2 \r\n");
  // The backup lies beside the name the program was given.
  EXPECT_EQ(out.backup, "norva.ctl.bak");
  EXPECT_EQ(dir.Read("norva.ctl.bak"), "old\r\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"NVM.CFG", "norva.ctl", "norva.ctl.bak", "real"}));
  // A link the program has not read through is not written through.
  DirectoryFileSystem fresh(dir.Path(), rescue.Path());
  EXPECT_EQ(ReasonOf([&] { fresh.ReplaceFile("NVM.CFG", " 3 \r\n"); }, "NVM.CFG"),
            "is a link to 'real/mailer.txt' that nvman has not read through; nothing was written there");
  EXPECT_EQ(dir.Read("real/mailer.txt"), " 2 \r\n");
}

}  // namespace
}  // namespace nv
