// One copy at a time in a directory: while one holds the lock, a second is
// refused, told who holds it, and the program ends with status 1 before it
// takes the terminal over.
#include "platform/edit_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/harness.h"
#include "support/terminal_process.h"

namespace nv {
namespace {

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

TEST(EditLockTest, TheProgramStopsBeforeTakingTheTerminalWhileAnotherCopyRuns) {
  test::ScratchDir dir;
  dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({}));
  dir.Write("NVM.CFG", " 1 \r\n");
  dir.Write("norva.ctl", "LOGPATH C:\\LOG\r\n");
  const EditLock held(dir.Path());
  ASSERT_TRUE(held.Held());
  test::TerminalProcess::Options o;
  o.program = NVMAN_BINARY_DIR "/nvman";
  o.directory = dir.Path();
  test::TerminalProcess run(o);
  EXPECT_EQ(test::ExitCode(run.Wait()), 1);
  EXPECT_EQ(run.Err(), "nvman: the control file of this directory is already being edited by process " +
                           std::to_string(::getpid()) + " (" + EditLock(dir.Path()).HolderName() +
                           "); only one copy may work in a directory at a time\n");
  EXPECT_EQ(run.TerminalBytes(), "") << "the terminal was written to";
  EXPECT_EQ(dir.Read("norva.ctl"), "LOGPATH C:\\LOG\r\n");
}

}  // namespace
}  // namespace nv
