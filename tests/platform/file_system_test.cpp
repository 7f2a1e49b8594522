/*
 * Exercises the splitter for text lines and the file system over a directory. The tests put files
 * into a scratch directory themselves, call the file system and then look at the directory again,
 * so names, contents and leftovers are judged from outside. Names are found in whatever letter
 * case, and a replacement keeps the spelling and mode of the file it found. The last test lets one
 * step of a save fail at a time.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/faulty_files.h"
#include "support/harness.h"

namespace nv {
namespace {

TEST(SplitTextLinesTest, LineEnds) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  };
  // A line end closes a line and does not open another, so "A\r\nB\r\n" gives two lines and no
  // empty third, while a tail without a line end still counts as a line.
  const std::vector<Case> cases = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"\r\n\r\n", {"", ""}},
      {"A\rB\n", {"A\rB"}},  // a lone CR belongs to the line
      {"tail", {"tail"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.data), c.lines) << c.data;
}

TEST(DirectoryFileSystemTest, NamesAreMatchedWithoutRegardToCase) {
  test::ScratchDir dir;
  dir.Write("NORVA.CTL", "upper");
  DirectoryFileSystem fs(dir.Path());
  EXPECT_TRUE(fs.Exists("norva.ctl"));
  EXPECT_EQ(fs.ReadFile("norva.ctl"), "upper");
  EXPECT_EQ(fs.Resolve("norva.ctl"), "NORVA.CTL");
  EXPECT_FALSE(fs.Exists("nvm.cfg"));
  EXPECT_FALSE(fs.Exists(""));
}

TEST(DirectoryFileSystemTest, AnExistingFileIsReplacedUnderItsOwnName) {
  test::ScratchDir dir;
  dir.Write("Norva.Ctl", "old");
  ::chmod((dir.Path() / "Norva.Ctl").c_str(), 0640);
  DirectoryFileSystem fs(dir.Path());
  fs.ReplaceFile("norva.ctl", "new");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"Norva.Ctl"});
  EXPECT_EQ(dir.Read("Norva.Ctl"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((dir.Path() / "Norva.Ctl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(DirectoryFileSystemTest, ANewFileGetsTheNameAsSpelled) {
  test::ScratchDir dir;
  DirectoryFileSystem fs(dir.Path());
  fs.ReplaceFile("norva.ctl", "x");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"norva.ctl"});
}

TEST(DirectoryFileSystemTest, ReadBlockFillsWithZerosBehindTheEnd) {
  test::ScratchDir dir;
  dir.Write("f", "abc");
  DirectoryFileSystem fs(dir.Path());
  // Offset 1 of three bytes leaves only "bc", so the other two of the four bytes asked for are
  // zeros; the caller always gets the full length.
  EXPECT_EQ(fs.ReadBlock("f", 1, 4), std::string("bc\0\0", 4));
  EXPECT_EQ(fs.ReadBlock("f", 10, 2), std::string(2, '\0'));
}

TEST(DirectoryFileSystemTest, ErrorsNameTheFileAndTheCause) {
  test::ScratchDir dir;
  DirectoryFileSystem fs(dir.Path());
  try {
    fs.ReadFile("missing.txt");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.File(), "missing.txt");
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
  std::filesystem::create_directory(dir.Path() / "norva.ctl");
  // A directory holds the name in another letter case, so there is no file to replace and the call
  // has to throw.
  EXPECT_THROW(fs.ReplaceFile("NORVA.CTL", "x"), FileError);
}


TEST(DirectoryFileSystemTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  using Step = test::FaultyFiles::Step;
  for (Step step : {Step::Create, Step::Write, Step::Flush, Step::Close, Step::Rename}) {
    test::ScratchDir dir;
    dir.Write("norva.ctl", "the old control file\r\n");
    test::FaultyFiles fs(dir.Path());
    fs.FailEvery(step);
    EXPECT_THROW(fs.ReplaceFile("norva.ctl", std::string(10000, 'n')), FileError);
    EXPECT_EQ(dir.Read("norva.ctl"), "the old control file\r\n");
    // A temporary file left behind by the failed step would show up as a second name here.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"norva.ctl"});
  }
}

}  // namespace
}  // namespace nv
