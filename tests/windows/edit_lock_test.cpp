/*
 * Checks the edit lock against real directories: constructing a lock tries to take nvman.lock, and
 * leaving its scope lets go. The inner blocks end the lock's life before the test looks whether
 * the file is gone.
 */
#include "windows/edit_lock.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "temp_folder.h"

namespace nv {
namespace {

using test::TempFolder;

TEST(WindowsEditLockTest, OneCopyAtATimeAndTheFileGoesWithIt) {
  TempFolder dir;
  {
    WindowsEditLock first(dir.Path());
    ASSERT_TRUE(first.Held()) << first.Problem();
    EXPECT_TRUE(dir.Has("nvman.lock"));
    // Refused even within one process, so the holder it reports is this test's own process id.
    WindowsEditLock second(dir.Path());
    EXPECT_EQ(second.GetState(), WindowsEditLock::State::HeldByOther);
    EXPECT_EQ(second.Holder(), GetCurrentProcessId());
    EXPECT_EQ(second.Refusal(), "the control file of this directory is already being edited by process " +
                                    std::to_string(GetCurrentProcessId()) +
                                    "; only one copy may work in a directory at a time");
  }
  EXPECT_FALSE(dir.Has("nvman.lock"));
  WindowsEditLock again(dir.Path());
  EXPECT_TRUE(again.Held());
}

TEST(WindowsEditLockTest, AFileLeftBehindIsTakenOver) {
  TempFolder dir;
  // No lock object stands behind this file: its presence alone must not count as held.
  dir.Write("nvman.lock", "999999\r\n");
  {
    WindowsEditLock lock(dir.Path());
    EXPECT_TRUE(lock.Held());
  }
  EXPECT_FALSE(dir.Has("nvman.lock"));
}

TEST(WindowsEditLockTest, ADirectoryThatIsNotThereMakesTheLockUnavailable) {
  TempFolder dir;
  WindowsEditLock lock(dir / "missing");
  EXPECT_EQ(lock.GetState(), WindowsEditLock::State::Unavailable);
  // Searching from position 0 matches only a prefix, so the text after the parenthesis may vary.
  EXPECT_EQ(lock.Refusal().rfind("nvman.lock: could not be opened (", 0), 0u) << lock.Refusal();
}

}  // namespace
}  // namespace nv
