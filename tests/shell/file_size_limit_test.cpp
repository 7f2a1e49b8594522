// A file-size limit (ulimit -f, a quota) in the real program: a write beyond
// it fails with EFBIG and takes the ordinary way of a failed write (the
// message naming the file, exit status 1, the old file kept, no temporary
// file left), instead of SIGXFSZ killing the program with the terminal raw.
// nvman runs in a child on a pseudo-terminal, with SIGXFSZ at its default
// action, as a shell starts it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/harness.h"

namespace nv {
namespace {

struct NvmanRun {
  int status = 0;
  std::string output;  // everything the program wrote to its terminal
};

// Runs nvman in dir under a file-size limit of `limit` bytes; once its first
// screen is up, types keys. Standard error goes to the terminal, or to the
// file errFile when one is named.
NvmanRun RunNvman(const std::filesystem::path& dir, rlim_t limit, const std::string& keys,
                  const std::filesystem::path& errFile = {}) {
  NvmanRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  const std::string slaveName = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(120);
    ioctl(slave, TIOCSCTTY, 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    if (!errFile.empty()) {
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0 || dup2(err, 2) < 0) _exit(123);
    }
    close(master);
    signal(SIGXFSZ, SIG_DFL);
    const rlimit fileSize{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(121);
    if (chdir(dir.c_str()) != 0) _exit(122);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    const std::string nvman = NVMAN_BINARY_DIR "/nvman";
    execl(nvman.c_str(), nvman.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_GT(pid, 0);

  bool typed = keys.empty();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, 200);
    if (ready > 0) {
      char buffer[8192];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // the program has ended: the terminal is closed
      run.output.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (ready == 0 && !typed && run.output.find("\x1b[?1049h") != std::string::npos) {
      // The first screen is up and drawn (nothing came for a while).
      EXPECT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
      typed = true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "nvman did not end";
      kill(pid, SIGKILL);
      break;
    }
  }
  waitpid(pid, &run.status, 0);
  close(master);
  return run;
}

std::string OldControlFile() {
  std::string s = "; the control file as it was\r\n";
  for (int i = 0; i < 20; ++i) s += "LOGPATH C:\\LOG\\" + std::to_string(i) + "\r\n";
  return s;
}

TEST(FileSizeLimitTest, AWriteBeyondTheLimitFailsLikeAnyFailedWrite) {
  struct Case {
    const char* what;
    bool withMailerFile;  // NVM.CFG is there, or must be created at start
    std::string keys;
    rlim_t limit;
    std::string message;
    bool startsSession;  // the terminal is taken over before the write
  };
  const std::vector<Case> cases = {
      {"Save", true, "E\r", 64, "norva.ctl: could not be written (File too large)", true},
      {"a mailer chosen", true, "C\r", 0, "NVM.CFG: could not be written (File too large)", true},
      {"NVM.CFG created at start", false, "", 0, "NVM.CFG: could not be written (File too large)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    dir.Write("QUICKCFG.DAT", std::string(1421, '\0'));
    if (c.withMailerFile) dir.Write("NVM.CFG", " 2 \r\n");
    dir.Write("norva.ctl", OldControlFile());
    dir.Write("nv_man.hlp", "");
    // No temporary file is left, nor the lock file.
    const std::vector<std::string> after = dir.List();

    const NvmanRun run = RunNvman(dir.Path(), c.limit, c.keys);
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0);
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_NE(run.output.find("nvman: " + c.message), std::string::npos) << run.output;
    EXPECT_EQ(dir.Read("norva.ctl"), OldControlFile());
    if (c.withMailerFile) {
      EXPECT_EQ(dir.Read("NVM.CFG"), " 2 \r\n");
    }
    EXPECT_EQ(dir.List(), after) << "no temporary file is left";
    if (c.startsSession) {
      const std::size_t leave = run.output.rfind("\x1b[?1049l");
      ASSERT_NE(leave, std::string::npos) << "the terminal was given back";
      EXPECT_LT(leave, run.output.find("nvman: ")) << "before the message";
    } else {
      EXPECT_EQ(run.output.find("\x1b["), std::string::npos) << "the terminal is left untouched";
    }
  }
}

// Standard error a file under the limit too (ulimit -f 0; nvman 2>err): the
// message of the failed write cannot be written there either. It is shown on
// the terminal once the screen has been given back, and the program ends with
// status 1, not killed by SIGXFSZ.
TEST(FileSizeLimitTest, AMessageThatCannotBeWrittenIsShownOnTheTerminal) {
  struct Case {
    const char* what;
    std::string keys;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a failed Save", "E\r", 1, "nvman: norva.ctl: could not be written (File too large)"},
      {"a failed NVM.CFG after choosing a mailer", "C\r", 1, "nvman: NVM.CFG: could not be written (File too large)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir, elsewhere;
    dir.Write("QUICKCFG.DAT", std::string(1421, '\0'));
    dir.Write("NVM.CFG", " 2 \r\n");
    dir.Write("norva.ctl", OldControlFile() + "; a comment the report would tell\r\n");
    dir.Write("nv_man.hlp", "");
    const NvmanRun run = RunNvman(dir.Path(), 0, c.keys, elsewhere.Path() / "err");
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0);
    EXPECT_EQ(WEXITSTATUS(run.status), c.status);
    EXPECT_EQ(elsewhere.Read("err"), "") << "written beyond the limit";
    EXPECT_EQ(dir.Read("NVM.CFG"), " 2 \r\n");
    const std::size_t leave = run.output.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << "the terminal was given back";
    EXPECT_NE(run.output.find(c.message, leave), std::string::npos) << run.output.substr(leave);
  }
}

// A dry run whose standard output is a file beyond the limit: the failed
// write is told and the status is 1, as for any output that cannot be
// written, instead of SIGXFSZ ending the program without a word.
TEST(FileSizeLimitTest, ADryRunIntoAFileBeyondTheLimitSaysSo) {
  test::ScratchDir dir;
  dir.Write("QUICKCFG.DAT", std::string(1421, '\0'));
  dir.Write("NVM.CFG", " 2 \r\n");
  dir.Write("norva.ctl", OldControlFile());
  int errPipe[2];
  ASSERT_EQ(pipe(errPipe), 0);
  const std::string outFile = (dir.Path() / "printed").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(120);
    dup2(out, 1);
    dup2(errPipe[1], 2);
    close(errPipe[0]);
    signal(SIGXFSZ, SIG_DFL);
    const rlimit fileSize{64, 64};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(121);
    if (chdir(dir.Path().c_str()) != 0) _exit(122);
    const std::string nvman = NVMAN_BINARY_DIR "/nvman";
    execl(nvman.c_str(), nvman.c_str(), "--print", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errPipe[1]);
  std::string err;
  char buffer[4096];
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    err.append(buffer, static_cast<std::size_t>(n));
  }
  close(errPipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(err.find("nvman: standard output could not be written (File too large)"), std::string::npos) << err;
  EXPECT_EQ(dir.Read("norva.ctl"), OldControlFile());
}

}  // namespace
}  // namespace nv
