// A control file of millions of lines costs a small multiple of its size, in
// a session and in --print, so that the largest file the program reads works
// under an ordinary memory limit; memory that runs out all the same is a file
// error naming the file, with the terminal given back, never an uncaught
// exception.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_out.h"
#include "posix/directory_file_system.h"
#include "platform/keys.h"
#include "shell/dry_run.h"
#include "shell/run.h"
#include "support/emulation.h"
#include "support/harness.h"
#include "support/run_binary.h"
#include "support/terminal_process.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

// A file system whose reading of the control file runs out of memory.
class NoMemoryForTheControlFile : public DirectoryFileSystem {
 public:
  using DirectoryFileSystem::DirectoryFileSystem;
  std::string ReadFileAndStamp(std::string_view name, FileStamp& stamp) override {
    if (Resolve(name) == "norva.ctl") throw std::bad_alloc();
    return DirectoryFileSystem::ReadFileAndStamp(name, stamp);
  }
};

void GiveFiles(const test::ScratchDir& dir, const std::string& controlFile) {
  dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({{2, 280, 1, 0}}));
  dir.Write("NVM.CFG", " 1 \r\n");
  dir.Write("norva.ctl", controlFile);
}

// A session that saves at once.
ProgramResult SaveAtOnce(FileSystem& files) {
  TextScreen screen;
  ScriptedKeyboard keys;
  keys.Add({'E', key::Enter});
  return RunProgram("", screen, keys, files);
}

TEST(MemoryLimitTest, MemoryRunningOutWhileReadingIsAFileErrorOfTheControlFile) {
  const std::string message = "norva.ctl: could not be read (Cannot allocate memory)";
  test::ScratchDir dir, rescue;
  GiveFiles(dir, "LOGPATH C:\\LOG\r\n");
  NoMemoryForTheControlFile files(dir.Path(), rescue.Path());

  const ProgramResult session = SaveAtOnce(files);
  EXPECT_EQ(session.status, 1);
  EXPECT_EQ(session.errorText, message);

  TextCollector out, err;
  EXPECT_EQ(PrintDryRun(files, out, err, dir.Path()), 1);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(err.Text(), "nvman: " + message + "\n");
  EXPECT_EQ(dir.Read("norva.ctl"), "LOGPATH C:\\LOG\r\n");
}

// A file system whose save runs out of memory once, at its first new file.
class NoMemoryForTheSave : public DirectoryFileSystem {
 public:
  using DirectoryFileSystem::DirectoryFileSystem;

 protected:
  int CreateTemp(int directory, std::string& name, mode_t mode) override {
    if (!ranOut_) {
      ranOut_ = true;
      throw std::bad_alloc();
    }
    return DirectoryFileSystem::CreateTemp(directory, name, mode);
  }

 private:
  bool ranOut_ = false;
};

TEST(MemoryLimitTest, MemoryRunningOutDuringASaveKeepsTheSessionAndNamesTheFile) {
  test::ScratchDir dir, rescue;
  GiveFiles(dir, "LOGPATH C:\\LOG\r\n");
  NoMemoryForTheSave files(dir.Path(), rescue.Path());
  const ProgramResult session = SaveAtOnce(files);
  EXPECT_EQ(session.status, 1);
  const std::vector<std::string> kept = rescue.List();
  ASSERT_EQ(kept.size(), 1u) << session.errorText;
  EXPECT_EQ(session.errorText, "norva.ctl: could not be saved (Cannot allocate memory); the text that was to be "
                               "saved is in " + (rescue.Path() / kept[0]).string());
  EXPECT_NE(rescue.Read(kept[0]).find("LOGPATH C:\\LOG\r\n"), std::string::npos);
  EXPECT_EQ(dir.Read("norva.ctl"), "LOGPATH C:\\LOG\r\n");
}

// The largest control file the program reads: 16 MiB of line feeds, or of
// ordinary lines (the demo file over and over).
std::string LineFeeds() { return std::string(16u << 20, '\n'); }

std::string OrdinaryLines() {
  std::ifstream in(std::string(NVMAN_SOURCE_DIR) + "/examples/norva.ctl", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string file;
  while (file.size() + s.str().size() <= (16u << 20)) file += s.str();
  return file;
}

// nvman run under a limit of 400 MB of address space (ulimit -v).
constexpr const char* kLimited = "ulimit -v 400000 && exec \"$0\" \"$@\"";
const fs::path kNvman = fs::path(NVMAN_BINARY_DIR) / "nvman";

bool ShowsMenuBar(const test::TerminalModel& t) { return test::TerminalText(t, 1, 40, 46) == " Norva "; }

TEST(MemoryLimitTest, TheLargestControlFileWorksUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under a limit of address space";
#endif
  if (test::kUnderEmulation && sizeof(void*) == 4) {
    GTEST_SKIP() << "qemu-user reserves a 32-bit program's whole 4 GiB address space, which the limit does not hold";
  }
  struct Case {
    const char* what;
    std::string contents;
    std::string told;  // the start of what standard error says
  };
  const std::vector<Case> cases = {
      {"line feeds", LineFeeds(),
       "nvman: a Save would leave out 16777216 lines of norva.ctl:\n  line 1 (a blank line)\n"},
      {"ordinary lines", OrdinaryLines(), "nvman: a Save would leave out "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    GiveFiles(dir, c.contents);
    const test::BinaryRun print = test::RunBinary("/bin/sh", {"-c", kLimited, kNvman.string(), "--print"}, dir.Path());
    EXPECT_EQ(print.status, 0) << print.err.substr(0, 300);
    EXPECT_EQ(print.err.rfind(c.told, 0), 0u) << print.err.substr(0, 300);
    EXPECT_NE(print.out.find("NODE 2:280/1"), std::string::npos);

    // A session saves it, keeping the old file as its backup.
    test::TerminalProcess::Options o;
    o.program = "/bin/sh";
    o.args = {"-c", kLimited, kNvman.string()};
    o.directory = dir.Path();
    test::TerminalProcess session(o);
    ASSERT_TRUE(session.WaitFor(ShowsMenuBar)) << session.Err();
    session.Type("E\r");
    EXPECT_EQ(test::ExitCode(session.Wait()), 0) << session.Err().substr(0, 300);
    EXPECT_EQ(dir.Read("norva.ctl"), print.out);
    EXPECT_TRUE(dir.Read("norva.ctl.bak") == c.contents);
  }
}

// The peak memory (maximum resident set, in KB) of nvman run with args in
// dir, its output thrown away; -1 when it did not end with an answer (status
// 0, or 3: --check's "a Save would change it").
long PeakKilobytes(const std::vector<std::string>& args, const fs::path& dir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    std::vector<char*> argv{const_cast<char*>(kNvman.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(kNvman.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage used {};
  if (::wait4(pid, &status, 0, &used) != pid || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) return -1;
  return used.ru_maxrss;
}

// --check reads the control file once and holds it once: its peak lies
// within a fraction of the file's size of --list's, which holds it once too.
TEST(MemoryLimitTest, CheckHoldsTheControlFileOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed blocks aside, so the peak tells what was ever held at once";
#endif
  test::ScratchDir dir;
  const std::string line = "; a comment the Save leaves out, written by hand\r\n";
  std::string contents;
  while (contents.size() + line.size() <= (8u << 20)) contents += line;
  GiveFiles(dir, contents);
  const long list = PeakKilobytes({"--list"}, dir.Path());
  const long check = PeakKilobytes({"--check"}, dir.Path());
  ASSERT_GT(list, 0);
  ASSERT_GT(check, 0);
  const long fileKilobytes = static_cast<long>(contents.size() / 1024);
  EXPECT_LT(check, list + fileKilobytes / 2) << "--check " << check << " KB, --list " << list << " KB, the file "
                                             << fileKilobytes << " KB";
}

}  // namespace
}  // namespace nv
