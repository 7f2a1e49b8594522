#include "fields/help.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "builtin_help.h"
#include "platform/file_system.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "support/harness.h"
#include "support/screen_picture.h"
#include "tools/help_source.h"

namespace nv {
namespace {

// A program in a scratch directory whose screen is covered with dots in 1Eh,
// so that every cell the help box touches shows.
struct HelpScreen : test::ProgramBench {
  HelpScreen() {
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      for (int col = 1; col <= TextScreen::kCols; ++col) screen.PutCell(row, col, '.', 0x1E);
    }
  }
};

// One record: the lines padded with blanks to 62 characters, 14 lines.
std::string Record(const std::vector<std::string>& lines) {
  std::string record;
  for (std::string line : lines) {
    line.resize(kHelpLineWidth, ' ');
    record += line;
  }
  record.resize(kHelpRecordSize, ' ');
  return record;
}

using test::Repeat;

// The expected box, columns 7 to 71: a double frame round innerRows rows, the
// given lines written from column 9.
std::vector<std::string> BoxPicture(const std::vector<std::string>& lines, int innerRows) {
  std::vector<std::string> rows{"╔" + Repeat("═", 63) + "╗"};
  for (int i = 0; i < innerRows; ++i) {
    std::string text = i < static_cast<int>(lines.size()) ? lines[i] : "";
    text.resize(kHelpLineWidth, ' ');
    rows.push_back("║ " + text + "║");
  }
  rows.push_back("╚" + Repeat("═", 63) + "╝");
  return rows;
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST(ShowHelpTest, PageEndsBeforeTheFirstLineBeginningWithTheMark) {
  struct Case {
    const char* name;
    std::vector<std::string> record;
    int shown;  // lines of the page
  };
  std::vector<std::string> markOnFour{"alpha", "beta", "gamma", "!end", "never shown"};
  std::vector<std::string> markInside = Numbered(14);
  markInside[0] = "Type a ! here";
  markInside[3] = " !indented";
  markInside[13] = "last!";
  std::vector<std::string> markOnFourteen = Numbered(13);
  markOnFourteen.push_back("!");
  std::vector<std::string> twoMarks{"one", "!first", "three", "!second"};

  for (const Case& c : {Case{"mark on line 4", markOnFour, 3}, Case{"no mark", Numbered(14), 14},
                        Case{"marks not at a line's start", markInside, 14},
                        Case{"mark on line 14", markOnFourteen, 13}, Case{"two marks", twoMarks, 1}}) {
    SCOPED_TRACE(c.name);
    HelpScreen h;
    // The page asked for is the second record, behind a page of other text.
    h.dir.Write("nv_man.hlp", Record({"!"}) + Record(c.record));
    EXPECT_EQ(HelpPageLength(Record(c.record)), c.shown);

    ShowHelp(h.program, 2, 3);
    const std::vector<std::string> shownLines(c.record.begin(), c.record.begin() + c.shown);
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 7, BoxPicture(shownLines, c.shown)));
    const int bottom = 3 + c.shown + 1;
    // The shadow: two columns right of the box and the row below it, dots kept.
    EXPECT_TRUE(test::ScreenShows(h.screen, bottom + 1, 7, {".." + Repeat(".", 65)}));
    EXPECT_TRUE(test::AttrsShow(h.screen, bottom + 1, 7, {"1E1E" + Repeat("00", 65)}));
    EXPECT_TRUE(test::AttrsShow(h.screen, 4, 72, {"0000"}));
    if (bottom + 2 <= TextScreen::kRows) {
      EXPECT_TRUE(test::AttrsShow(h.screen, bottom + 2, 7, {Repeat("1E", 67)}));
    }
  }
}

TEST(ShowHelpTest, LinesAreWrittenInFullBetweenTheBorders) {
  HelpScreen h;
  const std::string full = "A" + std::string(60, '-') + "Z";  // 62 characters
  h.dir.Write("nv_man.hlp", Record({full, "   trailing blanks   ", "!"}));
  ShowHelp(h.program, 1, 6);
  EXPECT_EQ(h.screen.At(7, 9).ch, 'A');
  EXPECT_EQ(h.screen.At(7, 70).ch, 'Z');
  EXPECT_EQ(h.screen.At(7, 71).ch, 0xBA);  // the right border
  EXPECT_EQ(h.screen.At(7, 8).ch, ' ');    // column 8 stays blank, in the frame's colours
  // Text in 15 on 0 from column 9 to 70, the blank trailing cells included.
  const std::string textRow = "0404" + Repeat("0F", 62) + "04";
  EXPECT_TRUE(test::AttrsShow(h.screen, 7, 7, {textRow, textRow}));
  EXPECT_TRUE(test::ScreenShows(h.screen, 8, 8, {"    trailing blanks" + std::string(44, ' ')}));
  // After the last line the cursor stands at the start of the next row.
  EXPECT_EQ(h.screen.CursorRow(), 9);
  EXPECT_EQ(h.screen.CursorCol(), 1);
}

TEST(ShowHelpTest, MonochromeSetsOnlyTheForeground) {
  for (int mono : {0, 1}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    HelpScreen h;
    h.program.MonoMode = static_cast<std::int16_t>(mono);
    h.screen.SetColour(7, 1);  // whatever colour the screen had before
    h.dir.Write("nv_man.hlp", Record({"text", "!"}));
    ShowHelp(h.program, 1, 6);
    const std::string text = mono ? "1F" : "0F";
    EXPECT_TRUE(test::AttrsShow(h.screen, 6, 7,
                                {Repeat("04", 65), "0404" + Repeat(text, 62) + "04", Repeat("04", 65)}));
    EXPECT_TRUE(test::AttrsShow(h.screen, 9, 9, {Repeat("00", 65)}));
  }
}

TEST(ShowHelpTest, BytesTheFileDoesNotHoldAreZeros) {
  struct Case {
    const char* name;
    std::string file;
    int page;
  };
  const std::string first = Record({"first page", "!"});
  for (const Case& c : {Case{"page behind the end", first, 3}, Case{"empty file", "", 1},
                        Case{"short record", first + std::string(100, 'x'), 2}}) {
    SCOPED_TRACE(c.name);
    HelpScreen h;
    h.dir.Write("nv_man.hlp", c.file);
    ShowHelp(h.program, c.page, 3);
    // No line begins with "!": all fourteen rows, box rows 3 to 18.
    EXPECT_EQ(h.screen.At(18, 7).ch, 0xC8);
    const std::size_t start = static_cast<std::size_t>(c.page - 1) * kHelpRecordSize;
    for (int j = 1; j <= kHelpLines; ++j) {
      for (int k = 0; k < kHelpLineWidth; ++k) {
        const std::size_t at = start + static_cast<std::size_t>((j - 1) * kHelpLineWidth + k);
        const std::uint8_t expected = at < c.file.size() ? static_cast<std::uint8_t>(c.file[at]) : 0;
        ASSERT_EQ(h.screen.At(3 + j, 9 + k).ch, expected) << "line " << j << ", character " << k + 1;
        ASSERT_EQ(h.screen.At(3 + j, 9 + k).attr, 0x0F);
      }
    }
    EXPECT_TRUE(test::ScreenShows(h.screen, 4, 7, {"║ " + std::string(62, c.page == 2 ? 'x' : ' ') + "║"}));
    EXPECT_EQ(h.dir.Read("nv_man.hlp"), c.file);  // only read
  }
}

TEST(ShowHelpTest, NoHelpFileAnywhereShowsFourteenEmptyLinesAndCreatesNothing) {
  HelpScreen h;
  ShowHelp(h.program, 2, 6);
  EXPECT_TRUE(h.dir.List().empty());
  EXPECT_TRUE(test::ScreenShows(h.screen, 6, 7, BoxPicture({}, 14)));
  for (int row = 7; row <= 20; ++row) EXPECT_EQ(h.screen.At(row, 9).ch, 0) << "row " << row;
  EXPECT_EQ(h.screen.At(21, 7).ch, 0xC8);

  // A help file under another letter case is the help file: nothing new is made.
  HelpScreen other;
  other.dir.Write("NV_MAN.HLP", Record({"upper case name", "!"}));
  ShowHelp(other.program, 1, 6);
  EXPECT_EQ(other.dir.List(), std::vector<std::string>{"NV_MAN.HLP"});
  EXPECT_TRUE(test::ScreenShows(other.screen, 7, 9, {"upper case name"}));
}

// The data directory's own help file comes first, then the installed one, then
// the pages built into the program; none of them is ever written or created.
TEST(ShowHelpTest, HelpComesFromTheDataDirectoryThenTheInstallationThenTheProgram) {
  const std::string own = Record({"the sysop's own page one", "!"}) + Record({"own page two", "!"});
  const std::string installed = Record({"installed page one", "!"}) + Record({"installed page two", "!"});
  const std::string builtIn = Record({"built-in page one", "!"}) + Record({"built-in page two", "!"});
  struct Case {
    const char* name;
    bool hasOwn, hasInstalled, hasBuiltIn;
    const char* shown;  // the first line of page 2
  };
  for (const Case& c : {Case{"all three", true, true, true, "own page two"},
                        Case{"no file of its own", false, true, true, "installed page two"},
                        Case{"nothing installed", false, false, true, "built-in page two"},
                        Case{"an installed file but no pages built in", false, true, false, "installed page two"},
                        Case{"only its own", true, false, false, "own page two"}}) {
    SCOPED_TRACE(c.name);
    HelpScreen h;
    test::ScratchDir shelf;
    if (c.hasOwn) h.dir.Write("nv_man.hlp", own);
    if (c.hasInstalled) shelf.Write("nv_man.hlp", installed);
    // The installed file's directory is there even where no file lies in it,
    // as for a program whose installation has lost it.
    DirectoryFileSystem shelfFiles(shelf.Path());
    h.program.Help.installed = [&shelfFiles] { return &shelfFiles; };
    if (c.hasBuiltIn) h.program.Help.builtInFile = builtIn;

    ShowHelp(h.program, 2, 6);
    std::string line = c.shown;
    line.resize(kHelpLineWidth, ' ');
    EXPECT_TRUE(test::ScreenShows(h.screen, 7, 9, {line}));
    EXPECT_EQ(h.screen.At(8, 7).ch, 0xC8);  // one line, then the bottom border
    EXPECT_EQ(h.dir.List(), c.hasOwn ? std::vector<std::string>{"nv_man.hlp"} : std::vector<std::string>{});
    EXPECT_EQ(shelf.List(), c.hasInstalled ? std::vector<std::string>{"nv_man.hlp"} : std::vector<std::string>{});
  }
}

TEST(ShowHelpTest, PagesBeyondTheBuiltInOnesShowEmpty) {
  HelpScreen h;
  const std::string builtIn = Record({"only page", "!"});
  h.program.Help.builtInFile = builtIn;
  for (int page : {2, 3, INT_MAX}) {
    SCOPED_TRACE(page);
    ShowHelp(h.program, page, 3);
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 7, BoxPicture({}, 14)));
    EXPECT_EQ(h.screen.At(4, 9).ch, 0);
  }
}

TEST(ShowHelpTest, EveryCallReadsTheFileAfresh) {
  HelpScreen h;
  h.dir.Write("nv_man.hlp", Record({"page one", "!"}) + Record({"page two", "more", "!"}));
  ShowHelp(h.program, 1, 6);
  EXPECT_TRUE(test::ScreenShows(h.screen, 7, 9, {"page one"}));
  ShowHelp(h.program, 2, 6);
  EXPECT_TRUE(test::ScreenShows(h.screen, 7, 9, {"page two", "more    "}));

  h.dir.Write("nv_man.hlp", Record({"changed", "!"}) + Record({"!"}));
  ShowHelp(h.program, 1, 6);
  EXPECT_TRUE(test::ScreenShows(h.screen, 7, 9, {"changed "}));
  EXPECT_EQ(h.screen.At(8, 7).ch, 0xC8);  // one line now
}

TEST(ShowHelpTest, PageOfNoLinesShowsOneEmptyRow) {
  HelpScreen h;
  h.dir.Write("nv_man.hlp", Record({"!not shown", "also not shown"}));
  ShowHelp(h.program, 1, 6);
  EXPECT_TRUE(test::ScreenShows(h.screen, 6, 7, BoxPicture({}, 1)));
  EXPECT_TRUE(test::AttrsShow(h.screen, 7, 7, {Repeat("04", 65)}));  // no text was written
  EXPECT_TRUE(test::ScreenShows(h.screen, 9, 7, {Repeat(".", 67)}));
}

TEST(ShowHelpTest, PageNumbersWithoutARecordShowAnEmptyPage) {
  for (int page : {0, -1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(page);
    HelpScreen h;
    h.dir.Write("nv_man.hlp", Record({"page one", "!"}));
    ShowHelp(h.program, page, 3);
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 7, BoxPicture({}, 14)));
    EXPECT_EQ(h.screen.At(4, 9).ch, 0);
  }
}

TEST(ShowHelpTest, PageTooLongForItsRowIsCutToFitTheScreen) {
  HelpScreen h;
  h.dir.Write("nv_man.hlp", Record(Numbered(14)));
  ShowHelp(h.program, 1, 15);  // rows 16 to 23 are all there is room for
  const std::vector<std::string> eight = Numbered(8);
  EXPECT_TRUE(test::ScreenShows(h.screen, 15, 7, BoxPicture(eight, 8)));
  EXPECT_TRUE(test::AttrsShow(h.screen, 25, 9, {Repeat("00", 65)}));
}

// The shipped help file: eighteen pages, each with text, each fitting below
// the row its screen shows it from.
TEST(ShippedHelpFileTest, EveryPageFitsItsPlaceOnTheScreen) {
  const std::filesystem::path built = std::filesystem::path(NVMAN_HELP_FILE);
  ASSERT_TRUE(std::filesystem::exists(built)) << built;
  test::ScratchDir copy;
  std::filesystem::copy_file(built, copy.Path() / "nv_man.hlp");
  const std::string file = copy.Read("nv_man.hlp");
  ASSERT_EQ(file.size(), static_cast<std::size_t>(kHelpPageCount) * kHelpRecordSize);

  // The row of the box's top border, as the screens that offer each page use it.
  const int topRow[kHelpPageCount + 1] = {0, 15, 6, 3, 3, 6, 3, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
  for (int page = 1; page <= kHelpPageCount; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const std::string record =
        file.substr(static_cast<std::size_t>(page - 1) * kHelpRecordSize, kHelpRecordSize);
    ASSERT_GT(topRow[page], 0) << "the row its screens show the page from is missing in topRow";
    const int n = HelpPageLength(record);
    EXPECT_GE(n, 1);
    EXPECT_LE(topRow[page] + n + 1, 24);
    for (unsigned char c : record) ASSERT_TRUE(c >= 32 && c <= 126);

    HelpScreen h;
    std::filesystem::copy_file(built, h.dir.Path() / "nv_man.hlp");
    ShowHelp(h.program, page, topRow[page]);
    EXPECT_EQ(h.screen.At(topRow[page] + n + 1, 7).ch, 0xC8);
    EXPECT_EQ(test::RowText(h.screen, topRow[page] + 1, 9, 70), record.substr(0, kHelpLineWidth));
  }
}

// The pages built into the program are the help file the build makes from
// help/nv_man.txt, byte for byte.
TEST(ShippedHelpFileTest, TheProgramCarriesTheBuiltHelpFile) {
  test::ScratchDir copy;
  std::filesystem::copy_file(std::filesystem::path(NVMAN_HELP_FILE), copy.Path() / "nv_man.hlp");
  EXPECT_EQ(BuiltInHelpFile(), copy.Read("nv_man.hlp"));
}

}  // namespace
}  // namespace nv
