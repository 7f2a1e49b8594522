// The in-memory files of the tests and fuzz targets behave as the program's
// directory files do in everything the program relies on.
#include "support/memory_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace nv {
namespace {

// The same steps on both layers must give the same results.
TEST(MemoryFilesTest, BehavesAsTheDirectoryFiles) {
  test::ScratchDir dir;
  DirectoryFileSystem disk(dir.Path());
  test::MemoryFiles memory;
  std::vector<std::string> replaced;
  memory.onReplace = [&replaced](std::string_view name, std::string_view) { replaced.emplace_back(name); };

  for (FileSystem* fs : std::vector<FileSystem*>{&disk, &memory}) {
    SCOPED_TRACE(fs == &disk ? "directory" : "memory");
    EXPECT_FALSE(fs->Exists("NORVA.CTL"));
    EXPECT_FALSE(fs->Exists(""));
    EXPECT_THROW(fs->ReadFile("norva.ctl"), FileError);
    EXPECT_THROW(fs->ReadBlock("norva.ctl", 0, 4), FileError);

    fs->ReplaceFile("NORVA.CTL", "abcdef");
    EXPECT_TRUE(fs->Exists("norva.ctl"));  // names are found without regard to case
    EXPECT_EQ(fs->ReadFile("Norva.Ctl"), "abcdef");
    EXPECT_EQ(fs->ReadBlock("norva.ctl", 2, 3), "cde");
    EXPECT_EQ(fs->ReadBlock("norva.ctl", 4, 5), std::string("ef\0\0\0", 5));  // zeros behind the end
    EXPECT_EQ(fs->ReadBlock("norva.ctl", 100, 2), std::string(2, '\0'));

    fs->CreateIfMissing("norva.ctl");  // an existing file stays as it is
    EXPECT_EQ(fs->ReadFile("norva.ctl"), "abcdef");
    fs->CreateIfMissing("nv_man.hlp");
    EXPECT_EQ(fs->ReadFile("NV_MAN.HLP"), "");
  }
  EXPECT_EQ(replaced, std::vector<std::string>{"NORVA.CTL"});
}

}  // namespace
}  // namespace nv
