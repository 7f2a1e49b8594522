// One copy at a time in a directory: while one holds the lock, a second is
// refused, told who holds it (as printable text), and the program ends with
// status 1 before it takes the terminal over. Only those who may write the
// control file can hold the lock; a lock that cannot be taken at all (a link
// or a FIFO planted under the lock file's name) stops the start unless
// --no-lock says to go on.
#include "posix/edit_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/emulation.h"
#include "support/harness.h"
#include "support/terminal_process.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

TEST(EditLockTest, ASecondCopyInTheSameDirectoryIsRefusedAndToldWhoHoldsIt) {
  test::ScratchDir dir, other;
  {
    const EditLock first(dir.Path());
    ASSERT_TRUE(first.Held());
    const EditLock second(dir.Path());
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(second.Holder(), ::getpid());
    EXPECT_EQ(second.Refusal(),
              "the control file of this directory is already being edited by process " + std::to_string(::getpid()) +
                  " (" + second.HolderName() + "); only one copy may work in a directory at a time");
    EXPECT_FALSE(second.HolderName().empty());
    // Another directory is free.
    EXPECT_TRUE(EditLock(other.Path()).Held());
  }
  // Once the first is gone, the next may start.
  EXPECT_TRUE(EditLock(dir.Path()).Held());
}

void GiveDataFiles(const test::ScratchDir& dir) {
  dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({}));
  dir.Write("NVM.CFG", " 1 \r\n");
  dir.Write("norva.ctl", "LOGPATH C:\\LOG\r\n");
}

test::TerminalProcess::Options Nvman(const test::ScratchDir& dir, std::vector<std::string> args = {}) {
  test::TerminalProcess::Options o;
  o.program = NVMAN_BINARY_DIR "/nvman";
  o.directory = dir.Path();
  o.args = std::move(args);
  return o;
}

bool ShowsMenuBar(const test::TerminalModel& t) { return test::TerminalText(t, 1, 40, 46) == " Norva "; }

TEST(EditLockTest, TheProgramStopsBeforeTakingTheTerminalWhileAnotherCopyRuns) {
  test::ScratchDir dir;
  GiveDataFiles(dir);
  const EditLock held(dir.Path());
  ASSERT_TRUE(held.Held());
  test::TerminalProcess run(Nvman(dir));
  EXPECT_EQ(test::ExitCode(run.Wait()), 1);
  EXPECT_EQ(run.Err(), "nvman: the control file of this directory is already being edited by process " +
                           std::to_string(::getpid()) + " (" + EditLock(dir.Path()).HolderName() +
                           "); only one copy may work in a directory at a time\n");
  EXPECT_EQ(run.TerminalBytes(), "") << "the terminal was written to";
  EXPECT_EQ(dir.Read("norva.ctl"), "LOGPATH C:\\LOG\r\n");
}

// Another process, which does something (takes a lock) and then stays until
// the test is over; what the action returns comes back to the test.
class OtherProcess {
 public:
  explicit OtherProcess(const std::function<char()>& action) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const char result = action();
      if (::write(ready[1], &result, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    if (::read(ready[0], &result_, 1) != 1) result_ = '?';
    ::close(ready[0]);
  }
  ~OtherProcess() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;
  pid_t Pid() const { return pid_; }
  char Result() const { return result_; }

 private:
  pid_t pid_ = -1;
  char result_ = 0;
};

// In a child: the user nobody, who may read the data directory but not write it.
bool BecomeNobody() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0;
}

char Held(const EditLock* lock) { return lock->Held() ? 'y' : 'n'; }

TEST(EditLockTest, AProcessNameThatWouldActOnTheTerminalIsShownAsPrintableText) {
  test::ScratchDir dir;
  GiveDataFiles(dir);
  // Sets the window title, clears the screen and resets the terminal, raw.
  const char hostile[] = "\x1b]0;t\a\x1b[2J\x1b" "c";
  OtherProcess holder([&] {
    ::prctl(PR_SET_NAME, hostile, 0, 0, 0);
    return Held(new EditLock(dir.Path()));  // held until the process is killed
  });
  ASSERT_EQ(holder.Result(), 'y');
  test::TerminalProcess run(Nvman(dir));
  EXPECT_EQ(test::ExitCode(run.Wait()), 1);
  EXPECT_EQ(run.Err(), "nvman: the control file of this directory is already being edited by process " +
                           std::to_string(holder.Pid()) +
                           " (\\x1B]0;t\\x07\\x1B[2J\\x1Bc); only one copy may work in a directory at a time\n");
  EXPECT_EQ(run.TerminalBytes(), "");
}

// A reader of the directory who may not write the control file cannot keep
// the sysop out: neither by locking the directory itself nor through the lock
// file, which is made for the control file's writers only.
TEST(EditLockTest, AReaderOfTheDirectoryCannotKeepTheSysopOut) {
  test::ScratchDir dir;
  GiveDataFiles(dir);
  fs::permissions(dir.Path(), fs::perms(0755));
  const bool root = ::geteuid() == 0;
  for (const bool lockFileThere : {false, true}) {
    SCOPED_TRACE(lockFileThere ? "the lock file left by a copy that was killed" : "no lock file yet");
    if (lockFileThere) {
      dir.Write("nvman.lock", "");
      fs::permissions(dir.Path() / "nvman.lock", fs::perms(0600));
    }
    OtherProcess reader([&] {
      if (root && !BecomeNobody()) return 'u';
      const int fd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
      if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return 'f';
      // A read lock on the lock file would keep the write lock out as well.
      const int file = ::open((dir.Path() / "nvman.lock").c_str(), O_RDONLY);
      if (file >= 0) {
        struct flock read {};
        read.l_type = F_RDLCK;
        read.l_whence = SEEK_SET;
        if (root && ::fcntl(file, F_SETLK, &read) == 0) return 'r';
      }
      return root ? Held(new EditLock(dir.Path(), "norva.ctl")) : 'n';
    });
    ASSERT_EQ(reader.Result(), 'n') << "u: no user nobody, f: no lock on the directory, r: a read lock, "
                                       "y: the reader holds the lock";
    test::TerminalProcess run(Nvman(dir));
    EXPECT_TRUE(run.WaitFor(ShowsMenuBar)) << run.Err();
    EXPECT_EQ(test::ExitCode(run.Kill(SIGTERM)), 128 + SIGTERM);
  }
}

// A read lock needs only read permission, and no copy of nvman takes one: on
// the control file, which is usually readable by all, it keeps nobody out;
// on a lock file that others may read, it makes the lock unavailable, said
// as such, never taken for another copy at work.
TEST(EditLockTest, AReadLockIsNeverTakenForAnotherCopy) {
  struct Case {
    const char* what;
    const char* lockedFile;
    int lockFileMode;  // -1: no lock file before
    EditLock::State state;
    std::string problem;
  };
  const Case cases[] = {
      {"on the control file", "norva.ctl", -1, EditLock::State::Held, ""},
      {"on the control file, with the lock file there", "norva.ctl", 0600, EditLock::State::Held, ""},
      {"on a lock file others may read", "nvman.lock", 0644, EditLock::State::Unavailable,
       "could not be locked (another process holds a read lock on it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    GiveDataFiles(dir);
    fs::permissions(dir.Path() / "norva.ctl", fs::perms(0644));
    if (c.lockFileMode >= 0) {
      dir.Write("nvman.lock", "");
      fs::permissions(dir.Path() / "nvman.lock", fs::perms(c.lockFileMode));
    }
    const std::string locked = (dir.Path() / c.lockedFile).string();
    OtherProcess reader([&] {
      const int fd = ::open(locked.c_str(), O_RDONLY);
      struct flock read {};
      read.l_type = F_RDLCK;
      read.l_whence = SEEK_SET;
      return fd >= 0 && ::fcntl(fd, F_SETLK, &read) == 0 ? 'r' : 'f';
    });
    ASSERT_EQ(reader.Result(), 'r');
    const EditLock lock(dir.Path(), "norva.ctl");
    EXPECT_EQ(lock.GetState(), c.state) << lock.Refusal();
    EXPECT_EQ(lock.Problem(), c.problem);
  }
}

// In a directory the user may not write, where no lock file has been made
// yet, the control file's writers (who can save there only in place) lock the
// control file itself; a copy that may make the lock file finds them too.
TEST(EditLockTest, InADirectoryTheUserMayNotWriteTheControlFileIsLockedInstead) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root, to run as the user nobody";
  if (::geteuid() == 0 && !test::OthersCanStartTheBuildsPrograms()) {
    GTEST_SKIP() << "under the emulator the user nobody cannot read the build's programs: a folder above the build "
                    "lets no other user in";
  }
  test::ScratchDir dir;
  GiveDataFiles(dir);
  fs::permissions(dir.Path() / "norva.ctl", fs::perms(0666));
  fs::permissions(dir.Path(), fs::perms(0755));
  auto asNobody = [&dir] {
    if (!BecomeNobody()) return 'u';
    const EditLock* lock = new EditLock(dir.Path(), "norva.ctl");
    return lock->Held() ? 'y' : lock->GetState() == EditLock::State::HeldByOther ? 'o' : 'n';
  };
  {
    OtherProcess first(asNobody);
    ASSERT_EQ(first.Result(), 'y');
    EXPECT_FALSE(dir.Has("nvman.lock"));
    OtherProcess second(asNobody);
    EXPECT_EQ(second.Result(), 'o');
    // Root makes the lock file, finds the first copy all the same, and
    // leaves no lock file behind.
    const EditLock root(dir.Path(), "norva.ctl");
    EXPECT_EQ(root.GetState(), EditLock::State::HeldByOther);
    EXPECT_EQ(root.Holder(), first.Pid());
    EXPECT_FALSE(dir.Has("nvman.lock"));
  }
  // With nobody else at work, a session of the user runs there.
  test::TerminalProcess::Options o = Nvman(dir);
  o.program = "/usr/bin/setpriv";
  o.args = {"--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
            "--clear-groups", NVMAN_BINARY_DIR "/nvman"};
  test::TerminalProcess run(o);
  EXPECT_TRUE(run.WaitFor(ShowsMenuBar)) << run.Err();
  run.Kill(SIGTERM);
}

// The lock file is made readable and writable by exactly those who may write
// the control file (the directory, when there is none), root giving it their
// owner; one that exists is used as it is.
TEST(EditLockTest, TheLockFileIsMadeForTheControlFilesWritersOnly) {
  struct Case {
    const char* what;
    int controlFileMode;  // -1: no control file
    int directoryMode;
    int lockFileMode;     // -1: no lock file before; otherwise there already with this mode
    int made;             // the lock file's mode afterwards
  };
  const Case cases[] = {
      {"a file its owner writes", 0644, 0755, -1, 0600},
      {"a file its group writes too", 0664, 0755, -1, 0660},
      {"a file everyone writes", 0666, 0755, -1, 0666},
      {"a write-protected file", 0444, 0755, -1, 0000},
      {"no control file: the directory's writers", -1, 0775, -1, 0660},
      {"an existing lock file keeps its mode", 0644, 0755, 0640, 0640},
  };
  const bool root = ::geteuid() == 0;
  const passwd* nobody = ::getpwnam("nobody");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    GiveDataFiles(dir);
    if (c.controlFileMode < 0) {
      fs::remove(dir.Path() / "norva.ctl");
    } else {
      fs::permissions(dir.Path() / "norva.ctl", fs::perms(c.controlFileMode));
      if (root && nobody) {
        ASSERT_EQ(::chown((dir.Path() / "norva.ctl").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
      }
    }
    if (c.lockFileMode >= 0) {
      dir.Write("nvman.lock", "");
      fs::permissions(dir.Path() / "nvman.lock", fs::perms(c.lockFileMode));
    }
    fs::permissions(dir.Path(), fs::perms(c.directoryMode));
    const EditLock lock(dir.Path(), "norva.ctl");
    EXPECT_TRUE(lock.Held());
    struct stat st {};
    ASSERT_EQ(::lstat((dir.Path() / "nvman.lock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.made));
    EXPECT_EQ(st.st_size, 0);
    if (root && nobody && c.controlFileMode >= 0) {
      EXPECT_EQ(st.st_uid, c.lockFileMode >= 0 ? 0u : nobody->pw_uid);
    }
  }
}

// Whatever else lies under the lock file's name is neither followed, nor
// blocks, nor is changed: the start stops, saying why and naming the option
// that goes on without the lock.
TEST(EditLockTest, SomethingElsePlantedUnderTheLockFilesNameStopsTheStartUnlessToldToGoOn) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& lockFile, const fs::path& outside)> plant;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"a link to another file",
       [](const fs::path& lock, const fs::path& outside) {
         std::ofstream(outside) << "theirs";
         fs::create_symlink(outside, lock);
       },
       "could not be used (it is a symbolic link)"},
      {"a link to no file yet", [](const fs::path& lock, const fs::path& outside) { fs::create_symlink(outside, lock); },
       "could not be used (it is a symbolic link)"},
      {"a FIFO", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); },
       "could not be used (it is a FIFO)"},
      {"a directory", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
       "could not be used (it is a directory)"},
      {"a second name of another file",
       [](const fs::path& lock, const fs::path& outside) {
         std::ofstream(outside) << "theirs";
         fs::create_hard_link(outside, lock);
       },
       "could not be used (it has more than one name)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir, elsewhere;
    GiveDataFiles(dir);
    const fs::path outside = elsewhere.Path() / "victim";
    c.plant(dir.Path() / "nvman.lock", outside);
    const std::vector<std::string> before = dir.List();
    const std::vector<std::string> outsideBefore = elsewhere.List();

    const EditLock lock(dir.Path(), "norva.ctl");
    EXPECT_EQ(lock.GetState(), EditLock::State::Unavailable);
    EXPECT_EQ(lock.Problem(), c.problem);

    test::TerminalProcess refused(Nvman(dir));
    EXPECT_EQ(test::ExitCode(refused.Wait()), 1);
    EXPECT_EQ(refused.Err(), "nvman: nvman.lock: " + c.problem +
                                 "; without the lock a second copy could work in the directory at the same time "
                                 "(--no-lock starts all the same)\n");
    EXPECT_EQ(refused.TerminalBytes(), "");

    test::TerminalProcess goesOn(Nvman(dir, {"--no-lock"}));
    EXPECT_TRUE(goesOn.WaitFor(ShowsMenuBar)) << goesOn.Err();
    goesOn.Kill(SIGTERM);
    EXPECT_EQ(dir.List(), before);
    EXPECT_EQ(elsewhere.List(), outsideBefore) << "a link was followed";
    if (!outsideBefore.empty()) {
      EXPECT_EQ(elsewhere.Read("victim"), "theirs");
    }
  }
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

// The lock file lives only while a copy holds it: made at the start, gone at
// the end; one left by a copy that was killed is taken over and removed too.
TEST(EditLockTest, TheLockFileLivesOnlyWhileTheLockIsHeld) {
  for (const bool leftOver : {false, true}) {
    SCOPED_TRACE(leftOver ? "left by a killed copy" : "none before");
    test::ScratchDir dir;
    GiveDataFiles(dir);
    if (leftOver) dir.Write("nvman.lock", "");
    {
      const EditLock lock(dir.Path(), "norva.ctl");
      ASSERT_TRUE(lock.Held()) << lock.Refusal();
      EXPECT_TRUE(dir.Has("nvman.lock"));
      EXPECT_FALSE(EditLock(dir.Path(), "norva.ctl").Held());
    }
    EXPECT_FALSE(dir.Has("nvman.lock"));
  }
}

// An ending signal removes the lock file before it ends the process as it
// would have; SIGKILL, which nothing can catch, leaves it for the next copy.
TEST(EditLockTest, AnEndingSignalRemovesTheLockFile) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGKILL}) {
    SCOPED_TRACE(sig);
    test::ScratchDir dir;
    GiveDataFiles(dir);
    int status = 0;
    {
      OtherProcess holder([&] { return Held(new EditLock(dir.Path(), "norva.ctl")); });
      ASSERT_EQ(holder.Result(), 'y');
      ASSERT_TRUE(dir.Has("nvman.lock"));
      ::kill(holder.Pid(), sig);
      ASSERT_EQ(::waitpid(holder.Pid(), &status, 0), holder.Pid());
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(dir.Has("nvman.lock"), sig == SIGKILL);
  }
}

// A lock file removed by hand while a copy holds it lets a second copy in;
// the first makes it anew before it saves where nobody came in meanwhile, and
// never removes a lock file another copy holds.
TEST(EditLockTest, ALockFileRemovedByHandIsMadeAnewBeforeTheSave) {
  for (const bool secondCameIn : {false, true}) {
    SCOPED_TRACE(secondCameIn ? "a second copy came in" : "nobody came in");
    test::ScratchDir dir;
    GiveDataFiles(dir);
    EditLock first(dir.Path(), "norva.ctl");
    ASSERT_TRUE(first.Held());
    fs::remove(dir.Path() / "nvman.lock");
    std::optional<OtherProcess> second;
    if (secondCameIn) {
      second.emplace([&] { return Held(new EditLock(dir.Path(), "norva.ctl")); });
      ASSERT_EQ(second->Result(), 'y');
    }
    first.Renew();
    ASSERT_TRUE(dir.Has("nvman.lock"));
    const EditLock third(dir.Path(), "norva.ctl");
    EXPECT_EQ(third.GetState(), EditLock::State::HeldByOther);
    EXPECT_EQ(third.Holder(), secondCameIn ? second->Pid() : ::getpid());
    first.Release();
    EXPECT_EQ(dir.Has("nvman.lock"), secondCameIn) << "the second copy's lock file was removed";
  }
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

// Copies that start and end at the same moment, over and over: one that
// ends removes its lock file while another has it open but not yet locked.
// That one must notice that it locked a file of no name and try again, or a
// third, making the lock file anew, would work beside it. Never two at once.
TEST(EditLockTest, CopiesStartingAndEndingTogetherAreNeverTwoAtOnce) {
  test::ScratchDir dir;
  GiveDataFiles(dir);
  const std::string inside = (dir.Path() / "inside").string();
  constexpr int kCopies = 4, kRounds = 2000;
  std::vector<pid_t> copies;
  for (int c = 0; c < kCopies; ++c) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int r = 0; r < kRounds; ++r) {
        const EditLock lock(dir.Path(), "norva.ctl");
        if (!lock.Held()) continue;
        // Only the holder of the lock may be here.
        const int mark = ::open(inside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (mark < 0) ::_exit(3);
        ::close(mark);
        ::unlink(inside.c_str());
      }
      ::_exit(0);
    }
    copies.push_back(pid);
  }
  for (const pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "3: two copies held the lock at once (status " << status << ")";
  }
  EXPECT_FALSE(dir.Has("nvman.lock"));
}

}  // namespace
}  // namespace nv
