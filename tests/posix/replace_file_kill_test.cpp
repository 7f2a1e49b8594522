// A save killed with SIGKILL at any moment leaves the old file or the new one
// whole, never a mix or a truncated file. A child process saves two large
// contents in turn, over and over, and is killed at a random moment, many
// times. A kill in the middle of a save may leave its temporary file (a dot
// file) behind, which nothing can remove once the process is gone; the next
// save removes it, so they never pile up, and a last save leaves none.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "posix/directory_file_system.h"
#include "support/harness.h"

namespace nv {
namespace {

// Lines of a control file, each numbered, so that a mix of two files or a
// file cut short is seen at once.
std::string LargeContents(char tag, int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += std::string(1, tag) + " line " + std::to_string(i) + " of a large record\r\n";
  return s;
}

int KillRounds() {
  const char* env = std::getenv("NVMAN_KILL_ROUNDS");
  return env ? std::max(1, std::atoi(env)) : 150;
}

TEST(ReplaceFileKillTest, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
  const std::string a = LargeContents('A', 20000);  // about 640 KB
  const std::string b = LargeContents('B', 26000);  // about 830 KB
  test::ScratchDir dir;
  DirectoryFileSystem files(dir.Path());
  files.ReplaceFile("norva.ctl", a);

  std::mt19937 random(20240601);
  int sawA = 0, sawB = 0, leftTemps = 0, mostAtOnce = 0;
  const int rounds = KillRounds();
  for (int round = 0; round < rounds; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      const char go = 'g';
      if (::write(ready[1], &go, 1) != 1) ::_exit(2);
      for (unsigned i = 0;; ++i) {
        try {
          files.ReplaceFile("norva.ctl", i % 2 ? b : a);
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    // Anywhere from before the first save to several saves later.
    const long delayUs = std::uniform_int_distribution<long>(0, 25000)(random);
    const timespec pause{0, delayUs * 1000};
    ::nanosleep(&pause, nullptr);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself, status " << status;

    const std::string now = dir.Read("norva.ctl");
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": a file of " << now.size()
                                      << " bytes that is neither the old nor the new one";
    (now == a ? sawA : sawB)++;
    // Only the save killed last can have left one: each save removes those before it.
    int temps = 0;
    for (const std::string& name : dir.List()) {
      if (name == "norva.ctl") continue;
      ASSERT_EQ(name.rfind(".norva.ctl.nvman-", 0), 0u) << "an unexpected file " << name;
      ++temps;
    }
    ASSERT_LE(temps, 1) << "round " << round << ": temporary files pile up";
    leftTemps += temps;
    mostAtOnce = std::max(mostAtOnce, temps);
  }
  files.ReplaceFile("norva.ctl", a);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"norva.ctl"}) << "the next save left a temporary file";
  std::printf("[ kills    ] %d saves killed: %d left the first contents, %d the second, %d a temporary file "
              "(at most %d at a time), none after the next save\n",
              rounds, sawA, sawB, leftTemps, mostAtOnce);
  RecordProperty("kills", rounds);
}

}  // namespace
}  // namespace nv
