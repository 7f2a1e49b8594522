// Another user at the files while the sysop saves: the data directory and its
// files belong to the BBS's user ("nobody" here), who plants links or swaps
// the files; the sysop runs the program as root. No file outside the
// directory is written, given away or read into the backup, also through a
// link the other user planted before the start. Run as root, the
// other user's steps run in a child that has become nobody; run as anyone
// else, they run as the same user, which shows all but the change of owner.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "shell/run.h"
#include "support/child_run.h"
#include "support/harness.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

using test::kNobody;

bool AsRoot() { return ::geteuid() == 0; }

// Runs step as the directory's owner: nobody when the test runs as root.
void AsTheOtherUser(const std::function<void()>& step) {
  if (!AsRoot()) return step();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!test::BecomeUnprivileged()) ::_exit(2);
    try {
      step();
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's step failed: " << status;
}

// Hands the directory and everything in it to the other user.
void GiveAway(const fs::path& dir) {
  if (!AsRoot()) return;
  ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
  }
}

struct Owned {
  uid_t uid = 0;
  mode_t mode = 0;
};
Owned OwnerOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return {st.st_uid, st.st_mode & 07777};
}

struct Attack {
  const char* what;
  std::vector<int> keys;
  bool beforeStart;  // the step is taken before the program starts, else during the session
  std::function<void(const fs::path& dir, const fs::path& victim)> step;
  const char* error;  // the start of the message; nullptr: saved
  bool onlyAsRoot = false;  // the same user's own link may lead into the same user's file
};

TEST(SaveAttackTest, NoFileOutsideTheDirectoryIsWrittenGivenAwayOrReadIntoTheBackup) {
  const std::vector<int> save = {'E', key::Enter};
  const std::vector<int> chooseMailer = {'C', key::Down, key::Enter, 'E', key::Down, key::Enter};
  const std::string chosen = "; anything the other user likes\r\nLOGPATH C:\\CHOSEN\r\n";
  const std::vector<Attack> attacks = {
      {"norva.ctl.bak planted as a link, chosen text in norva.ctl", save, true,
       [&](const fs::path& dir, const fs::path& victim) {
         fs::create_symlink(victim, dir / "norva.ctl.bak");
         fs::remove(dir / "norva.ctl");
         std::ofstream(dir / "norva.ctl", std::ios::binary) << chosen;
       },
       nullptr},
      {"norva.ctl swapped for a link during the session", save, false,
       [](const fs::path& dir, const fs::path& victim) {
         fs::remove(dir / "norva.ctl");
         fs::create_symlink(victim, dir / "norva.ctl");
       },
       "norva.ctl: has become a link to '"},
      {"NVM.CFG swapped for a link during the session", chooseMailer, false,
       [](const fs::path& dir, const fs::path& victim) {
         fs::remove(dir / "NVM.CFG");
         fs::create_symlink(victim, dir / "NVM.CFG");
       },
       "NVM.CFG: has become a link to '"},
      {"norva.ctl a link before the start", save, true,
       [](const fs::path& dir, const fs::path& victim) {
         fs::remove(dir / "norva.ctl");
         fs::create_symlink(victim, dir / "norva.ctl");
       },
       "norva.ctl: is a link of user 65534 to '", true},
      {"NVM.CFG a link before the start", chooseMailer, true,
       [](const fs::path& dir, const fs::path& victim) {
         fs::remove(dir / "NVM.CFG");
         fs::create_symlink(victim, dir / "NVM.CFG");
       },
       "NVM.CFG: is a link of user 65534 to '", true},
  };
  for (const Attack& a : attacks) {
    if (a.onlyAsRoot && !AsRoot()) continue;
    test::ScratchDir victimDir;  // the sysop's: mode 0700
    victimDir.Write("victim", "root:x:0:0:root:/root:/bin/sh\n");
    ASSERT_EQ(::chmod((victimDir.Path() / "victim").c_str(), 0640), 0);
    const fs::path victim = victimDir.Path() / "victim";
    const Owned victimBefore = OwnerOf(victim);

    test::ProgramHarness h;
    h.GiveQuickCfg({{2, 280, 1, 0}});
    h.dir.Write("NVM.CFG", " 1 \r\n");
    h.dir.Write("norva.ctl", "LOGPATH C:\\SYSOP\r\n");
    ASSERT_EQ(::chmod(h.dir.Path().c_str(), 0755), 0);
    GiveAway(h.dir.Path());
    if (a.beforeStart) AsTheOtherUser([&] { a.step(h.dir.Path(), victim); });
    test::HookedKeyboard keys;
    keys.Add(a.keys);
    if (!a.beforeStart) keys.Before(1, [&] { AsTheOtherUser([&] { a.step(h.dir.Path(), victim); }); });
    const ProgramResult r = RunProgram("", h.screen, keys, h.files);

    EXPECT_EQ(victimDir.Read("victim"), "root:x:0:0:root:/root:/bin/sh\n") << a.what;
    const Owned victimAfter = OwnerOf(victim);
    EXPECT_EQ(victimAfter.uid, victimBefore.uid) << a.what << ": the victim was given away";
    EXPECT_EQ(victimAfter.mode, victimBefore.mode) << a.what;
    EXPECT_EQ(victimDir.List(), std::vector<std::string>{"victim"}) << a.what;
    if (h.dir.Has("norva.ctl.bak")) {
      EXPECT_FALSE(fs::is_symlink(h.dir.Path() / "norva.ctl.bak")) << a.what;
      EXPECT_EQ(h.dir.Read("norva.ctl.bak").find("root:x"), std::string::npos) << a.what << ": the victim's text";
    }
    if (!a.error) {
      EXPECT_EQ(r.status, 0) << a.what << ": " << r.errorText;
      EXPECT_EQ(h.dir.Read("norva.ctl.bak"), chosen) << a.what;
      continue;
    }
    EXPECT_EQ(r.status, 1) << a.what;
    EXPECT_EQ(r.errorText.rfind(a.error, 0), 0u) << a.what << ": " << r.errorText;
    EXPECT_NE(r.errorText.find("nothing was written there"), std::string::npos) << a.what << ": " << r.errorText;
  }
}

}  // namespace
}  // namespace nv
