/*
 * Checks that ProbeFile gives 0 for a name that exists, in either case and even when empty, and -1
 * otherwise.
 */
#include "platform/file_probe.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace nv {
namespace {

TEST(ProbeFileTest, PresentMissingAndEmpty) {
  test::ScratchDir dir;
  dir.Write("QUICKCFG.DAT", "");
  std::filesystem::create_directory(dir.Path() / "NORVA.CTL");
  DirectoryFileSystem fs(dir.Path());
  // The explicit length keeps the closing NUL in the name: 12 characters and the NUL make 13.
  EXPECT_EQ(ProbeFile(fs, std::string("QUICKCFG.DAT\0", 13)), 0);
  EXPECT_EQ(ProbeFile(fs, std::string("quickcfg.dat\0", 13)), 0);
  EXPECT_EQ(ProbeFile(fs, std::string("NORVA.CTL\0", 10)), 0);  // a directory counts
  EXPECT_EQ(ProbeFile(fs, std::string("NVM.CFG\0", 8)), -1);
  EXPECT_EQ(ProbeFile(fs, std::string("\0", 1)), -1);
  EXPECT_EQ(ProbeFile(fs, ""), -1);
}

}  // namespace
}  // namespace nv
