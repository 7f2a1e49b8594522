// Faults while the program saves, through the whole program: every single
// system call of a save failing in turn, a directory or a file that may not be
// written, a file-size limit, norva.ctl being a directory, and QUICKCFG.DAT
// changing under the program. After each failure the old file is exactly as it
// was, no temporary file is left, the message names the file and the error,
// and the exit status is not 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/keys.h"
#include "platform/scripted_keyboard.h"
#include "shell/run.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace nv {
namespace {

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(NVMAN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A control file that uses every keyword, so that a save has many bytes to write.
const std::string& OldControlFile() {
  static const std::string text = SourceFile("examples/norva.ctl");
  return text;
}
constexpr const char* kOldMailer = " 1 \r\n";

void GiveFiles(test::ProgramHarness& h) {
  h.GiveQuickCfg({{2, 280, 1, 0}, {2, 280, 1, 1}});
  h.dir.Write("NVM.CFG", kOldMailer);
  h.dir.Write("NORVA.CTL", OldControlFile());
}
const std::vector<std::string> kFiles = {"NORVA.CTL", "NVM.CFG", "QUICKCFG.DAT"};


// The errors each step is made to fail with, in turn.
std::vector<int> ErrorsFor(test::FaultyFiles::Step step) {
  using Step = test::FaultyFiles::Step;
  switch (step) {
    case Step::Create: return {EACCES, ENOSPC, EMFILE, EROFS};
    case Step::Write: return {ENOSPC, EIO, EDQUOT, EFBIG, 0};
    case Step::Flush: return {EIO, ENOSPC};
    case Step::Close: return {EIO, EDQUOT};
    case Step::Rename: return {EXDEV, EACCES, EBUSY, EROFS};
  }
  return {};
}

// A save of the whole program: the keys that lead to it, the file it writes.
struct SaveRoad {
  const char* name;
  std::vector<int> keys;
  std::string file;  // as it is named on disk
  std::size_t chunk;
};
const std::vector<SaveRoad> kRoads = {
    {"Save", {'E', key::Enter}, "NORVA.CTL", 32},
    {"mailer choice", {'C', key::Down, key::Enter, 'E', key::Down, key::Enter}, "NVM.CFG", 2},
};

TEST(SaveFaultsTest, EverySystemCallOfASaveFailingInTurn) {
  int injected = 0, retried = 0;
  for (const SaveRoad& road : kRoads) {
    // A run without faults gives the calls of the save and the bytes it writes.
    test::ProgramHarness clean;
    GiveFiles(clean);
    clean.keys.Add(road.keys);
    test::FaultyFiles counted(clean.dir.Path(), road.chunk);
    ASSERT_EQ(RunProgram("", clean.screen, clean.keys, counted).status, 0) << road.name;
    const std::vector<test::FaultyFiles::Step> calls = counted.calls;
    ASSERT_GE(std::count(calls.begin(), calls.end(), test::FaultyFiles::Step::Write), 3) << road.name;
    const std::string saved = clean.dir.Read(road.file);

    for (std::size_t at = 0; at < calls.size(); ++at) {
      for (int error : ErrorsFor(calls[at])) {
        const std::string what = std::string(road.name) + ", call " + std::to_string(at) + ", errno " +
                                 std::to_string(error);
        test::ProgramHarness h;
        GiveFiles(h);
        h.keys.Add(road.keys);
        test::FaultyFiles files(h.dir.Path(), road.chunk);
        files.FailCall(static_cast<int>(at), error);
        const ProgramResult r = RunProgram("", h.screen, h.keys, files);
        ++injected;

        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.errorText.rfind(road.file + ": ", 0), 0u) << what << ": " << r.errorText;
        const std::string cause = std::strerror(error == 0 ? ENOSPC : error);
        EXPECT_NE(r.errorText.find(cause), std::string::npos) << what << ": " << r.errorText;
        EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile()) << what;
        EXPECT_EQ(h.dir.Read("NVM.CFG"), kOldMailer) << what;
        EXPECT_EQ(h.dir.List(), kFiles) << what << ": a temporary file was left";
      }
      // An interrupted write is tried again: the save goes through.
      if (calls[at] == test::FaultyFiles::Step::Write) {
        test::ProgramHarness h;
        GiveFiles(h);
        h.keys.Add(road.keys);
        test::FaultyFiles files(h.dir.Path(), road.chunk);
        files.FailCall(static_cast<int>(at), EINTR);
        const ProgramResult r = RunProgram("", h.screen, h.keys, files);
        ++retried;
        EXPECT_EQ(r.status, 0) << road.name << ", EINTR at call " << at << ": " << r.errorText;
        EXPECT_EQ(h.dir.Read(road.file), saved) << road.name << ", EINTR at call " << at;
        EXPECT_EQ(h.dir.List(), kFiles);
      }
    }
  }
  RecordProperty("faults_injected", injected + retried);
  std::printf("[ faults   ] %d failing calls injected into saves, each survived; %d interrupted writes retried\n",
              injected, retried);
}

// What a child process reports of its run of the program.
struct ChildRun {
  bool skipped = false;
  std::string skipReason;
  ProgramResult result;
};

// Runs body in a child process and brings its result back; for the cases that
// change the process itself (its user, its limits).
ChildRun RunInChild(const std::function<ChildRun()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::close(pipeFds[0]);
    ChildRun run;
    try {
      run = body();
    } catch (const std::exception& e) {
      run.skipped = true;
      run.skipReason = std::string("the child failed: ") + e.what();
    }
    std::string out = (run.skipped ? "S" : "R") + std::to_string(run.result.status) + "\n" +
                      (run.skipped ? run.skipReason : run.result.errorText);
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(pipeFds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string in;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) in.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildRun run;
  if (in.empty()) throw std::runtime_error("the child reported nothing");
  const std::size_t nl = in.find('\n');
  run.skipped = in[0] == 'S';
  run.result.status = std::stoi(in.substr(1, nl - 1));
  (run.skipped ? run.skipReason : run.result.errorText) = in.substr(nl + 1);
  return run;
}

// Permissions do not stop root; the child then runs as the unprivileged user
// "nobody" (65534), for whom they do. False when it cannot give up root.
bool BecomeUnprivileged() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::geteuid() != 0;
}

void ChmodOrThrow(const std::filesystem::path& p, mode_t mode) {
  if (::chmod(p.c_str(), mode) != 0) throw std::runtime_error("chmod " + p.string());
}

TEST(SaveFaultsTest, ADirectoryOrAFileThatMayNotBeWritten) {
  struct Case {
    const char* name;
    mode_t dirMode, fileMode;
    bool needsRoot;  // the file must belong to another user than the one saving
  };
  const std::vector<Case> cases = {
      {"directory read-only", 0555, 0666, false},
      {"control file read-only in a writable directory", 0777, 0444, false},
      {"someone else's control file in a writable directory", 0777, 0644, true},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) continue;
    test::ProgramHarness h;
    GiveFiles(h);
    h.Keys({'E', key::Enter});
    ChmodOrThrow(h.dir.Path() / "NORVA.CTL", c.fileMode);
    ChmodOrThrow(h.dir.Path(), c.dirMode);
    const ChildRun run = RunInChild([&h] {
      ChildRun child;
      if (!BecomeUnprivileged()) return ChildRun{true, "cannot give up root to test permissions", {}};
      child.result = RunProgram("", h.screen, h.keys, h.files);
      return child;
    });
    ChmodOrThrow(h.dir.Path(), 0755);
    if (run.skipped) GTEST_SKIP() << run.skipReason;
    EXPECT_EQ(run.result.status, 1) << c.name;
    EXPECT_EQ(run.result.errorText, "NORVA.CTL: could not be written (Permission denied)") << c.name;
    EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile()) << c.name;
    EXPECT_EQ(h.dir.List(), kFiles) << c.name;
  }
}

TEST(SaveFaultsTest, AFileSizeLimitStopsTheSaveHalfway) {
  test::ProgramHarness h;
  GiveFiles(h);
  h.Keys({'E', key::Enter});
  const ChildRun run = RunInChild([&h] {
    // The kernel's own short write and EFBIG, not a simulated one.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{200, 200};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return ChildRun{true, "cannot set a file-size limit", {}};
    ChildRun child;
    child.result = RunProgram("", h.screen, h.keys, h.files);
    return child;
  });
  if (run.skipped) GTEST_SKIP() << run.skipReason;
  ASSERT_GT(OldControlFile().size(), 200u);
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.errorText, "NORVA.CTL: could not be written (File too large)");
  EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile());
  EXPECT_EQ(h.dir.List(), kFiles);
}

// A keyboard that does something to the files when the program first waits for a key.
class KeysWithMischief : public ScriptedKeyboard {
 public:
  std::function<void()> mischief;

 protected:
  int NextKey() override {
    if (mischief) std::exchange(mischief, nullptr)();
    return ScriptedKeyboard::NextKey();
  }
};

TEST(SaveFaultsTest, NorvaCtlIsADirectory) {
  // At start-up: the reader cannot read it, and the program ends there.
  {
    test::ProgramHarness h;
    h.GiveQuickCfg();
    h.dir.Write("NVM.CFG", kOldMailer);
    std::filesystem::create_directory(h.dir.Path() / "norva.ctl");
    h.Keys({'E', key::Enter});
    const ProgramResult r = h.Run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorText, "norva.ctl: could not be read (Is a directory)");
    EXPECT_EQ(h.keys.Consumed(), 0u);
    EXPECT_EQ(h.dir.List(), (std::vector<std::string>{"NVM.CFG", "QUICKCFG.DAT", "norva.ctl"}));
  }
  // Made a directory after start-up: Save cannot replace it, and leaves it as it is.
  {
    test::ProgramHarness h;
    h.GiveQuickCfg();
    h.dir.Write("NVM.CFG", kOldMailer);
    KeysWithMischief keys;
    keys.Add({'E', key::Enter});
    keys.mischief = [&h] {
      std::filesystem::create_directory(h.dir.Path() / "norva.ctl");
      h.dir.Write("norva.ctl/inside", "kept");
    };
    const ProgramResult r = RunProgram("", h.screen, keys, h.files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorText, "norva.ctl: could not be written (it is a directory)");
    EXPECT_EQ(h.dir.Read("norva.ctl/inside"), "kept");
    EXPECT_EQ(h.dir.List(), (std::vector<std::string>{"NVM.CFG", "QUICKCFG.DAT", "norva.ctl"}));
  }
}

TEST(SaveFaultsTest, ATruncatedQuickCfgAtSavingGivesZerosForWhatIsMissing) {
  struct Case {
    std::size_t length;
    const char* nodeLine;
  };
  // Slots 1 and 2 hold 2:280/1 and 2:280/1.1 until the file is cut.
  const std::vector<Case> cases = {
      {0, "NODE"},
      {1335, "NODE 2:0/0"},               // only the zone of slot 1
      {1357, "NODE 2:280/0 0/0"},         // the zones and the net of slot 1
      {1401, "NODE 2:280/1 280/1"},       // the points from slot 2 on are cut off
      {1420, "NODE 2:280/1 280/1.1"},     // one byte short: the last point's high byte
  };
  for (const Case& c : cases) {
    test::ProgramHarness h;
    GiveFiles(h);
    KeysWithMischief keys;
    keys.Add({'E', key::Enter});
    keys.mischief = [&h, &c] { std::filesystem::resize_file(h.dir.Path() / "QUICKCFG.DAT", c.length); };
    const ProgramResult r = RunProgram("", h.screen, keys, h.files);
    EXPECT_EQ(r.status, 0) << c.length << ": " << r.errorText;
    const std::vector<std::string> lines = SplitTextLines(h.dir.Read("NORVA.CTL"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.nodeLine) << c.length;
  }
}

TEST(SaveFaultsTest, AQuickCfgThatCannotBeReadAtSavingEndsTheProgramAndNothingIsWritten) {
  // (A QUICKCFG.DAT that vanished is covered with the other save tests.)
  test::ProgramHarness h;
  GiveFiles(h);
  KeysWithMischief keys;
  keys.Add({'E', key::Enter});
  keys.mischief = [&h] {
    std::filesystem::remove(h.dir.Path() / "QUICKCFG.DAT");
    std::filesystem::create_directory(h.dir.Path() / "QUICKCFG.DAT");
  };
  const ProgramResult r = RunProgram("", h.screen, keys, h.files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errorText, "QUICKCFG.DAT: could not be read (Is a directory)");
  EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile());
  EXPECT_EQ(h.dir.List(), kFiles);
}

}  // namespace
}  // namespace nv
