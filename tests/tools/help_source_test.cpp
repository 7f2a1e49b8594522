/*
 * Checks the help-file builder at two levels: BuildHelpFile called directly, and the mkhelp
 * program run through the shell. Tests on generated text start from a map of pages, change the
 * pages they are about and turn the map into source text with one marker line per page. The
 * fixed-size records that come back are then cut apart by page and line. Expected source line
 * numbers rest on that generated layout, so changing the generator shifts them. The tool tests
 * take BuildHelpFile's result as their reference bytes.
 */
#include "tools/help_source.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fields/help.h"
#include "support/harness.h"

namespace nv {
namespace {

using Pages = std::map<int, std::vector<std::string>>;

// A source holding every page with one line "page N", changed by extra.
Pages AllPages() {
  Pages pages;
  for (int page = 1; page <= kHelpPageCount; ++page) pages[page] = {"page " + std::to_string(page)};
  return pages;
}

// Pages come out in ascending order because the map is sorted, and a page erased from the map
// leaves no marker at all. The heading goes in front of the first marker.
std::string Source(const Pages& pages, const std::string& heading = "") {
  std::string text = heading;
  for (const auto& [page, lines] : pages) {
    text += "@page " + std::to_string(page) + " title of page " + std::to_string(page) + "\n";
    for (const std::string& line : lines) text += line + "\n";
  }
  return text;
}

std::string Line(int page, int line, const std::string& file) {
  const std::size_t at = static_cast<std::size_t>(page - 1) * kHelpRecordSize +
                         static_cast<std::size_t>(line - 1) * kHelpLineWidth;
  return file.substr(at, kHelpLineWidth);
}

// Filling to the full width makes a comparison cover the rest of the line too: "!" must be
// followed by blanks alone.
std::string Padded(std::string text) {
  text.resize(kHelpLineWidth, ' ');
  return text;
}

TEST(BuildHelpFileTest, PagesBecomeRecordsOfBlankPaddedLines) {
  Pages pages = AllPages();
  pages[1] = std::vector<std::string>(8, "eight lines fit on page 1");
  pages[3] = {"first", "", "third, after an empty line"};
  pages[4] = std::vector<std::string>(14, std::string(62, 'w'));  // full page, full lines
  pages[5] = {"text", "", "  "};                                  // the empty end is dropped
  pages[6] = {};                                                  // a page of no lines
  // Only the whole word @page makes a marker, and only a ! in the first column is reserved, so
  // these three lines must come through as text.
  pages[7] = {"# not a comment", "@pages is text too", "a line with ! inside"};
  const std::string file = BuildHelpFile(Source(pages, "A heading\nthat is left out\n\n"));

  ASSERT_EQ(file.size(), static_cast<std::size_t>(kHelpPageCount) * kHelpRecordSize);
  EXPECT_EQ(Line(1, 8, file), Padded("eight lines fit on page 1"));
  EXPECT_EQ(Line(1, 9, file), Padded("!"));
  EXPECT_EQ(Line(1, 10, file), Padded(""));

  EXPECT_EQ(Line(3, 1, file), Padded("first"));
  EXPECT_EQ(Line(3, 2, file), Padded(""));
  EXPECT_EQ(Line(3, 3, file), Padded("third, after an empty line"));
  EXPECT_EQ(Line(3, 4, file), Padded("!"));
  for (int j = 5; j <= kHelpLines; ++j) EXPECT_EQ(Line(3, j, file), Padded("")) << j;

  // A page that uses all 14 lines has no room for an end mark, so its text must run to the last
  // line of the record.
  for (int j = 1; j <= kHelpLines; ++j) EXPECT_EQ(Line(4, j, file), std::string(62, 'w')) << j;
  EXPECT_EQ(Line(5, 2, file), Padded("!"));
  EXPECT_EQ(Line(6, 1, file), Padded("!"));
  EXPECT_EQ(Line(7, 1, file), Padded("# not a comment"));
  EXPECT_EQ(Line(7, 2, file), Padded("@pages is text too"));
  EXPECT_EQ(Line(kHelpPageCount, 1, file), Padded("page " + std::to_string(kHelpPageCount)));

  auto record = [&file](int page) {
    return std::string_view(file).substr(static_cast<std::size_t>(page - 1) * kHelpRecordSize,
                                         kHelpRecordSize);
  };
  // Reading the length back must agree with what was written: the count stops before the end mark,
  // and the full page 4, which has none, gives 14.
  EXPECT_EQ(HelpPageLength(record(1)), 8);
  EXPECT_EQ(HelpPageLength(record(3)), 3);
  EXPECT_EQ(HelpPageLength(record(4)), 14);
  EXPECT_EQ(HelpPageLength(record(5)), 1);
  EXPECT_EQ(HelpPageLength(record(7)), 3);
  EXPECT_EQ(file.find('\0'), std::string::npos);
}

TEST(BuildHelpFileTest, SourceOrderAndLineEndsDoNotMatter) {
  Pages pages = AllPages();
  std::string backwards;
  for (int page = kHelpPageCount; page >= 1; --page) {
    // Each page here has carriage returns and an extra empty line at its end; both must vanish for
    // the output to equal that of the plain ascending source.
    backwards += "@page " + std::to_string(page) + "\r\npage " + std::to_string(page) + "\r\n\r\n";
  }
  EXPECT_EQ(BuildHelpFile(backwards), BuildHelpFile(Source(pages)));
  // A marker without a title, and blanks before the number.
  std::string plain = Source(pages);
  // 23 is the length of the marker text searched for, 7 characters up to the number and 16 of
  // title; the line feed after it stays.
  plain.replace(plain.find("@page 2 title of page 2"), 23, "@page   2");
  EXPECT_EQ(BuildHelpFile(plain), BuildHelpFile(Source(pages)));
}

TEST(BuildHelpFileTest, FaultsAreRefusedNamingPageAndLine) {
  struct Case {
    const char* name;
    std::string source;
    std::string message;  // what the message must say
    int sourceLine;
  };
  std::vector<Case> cases;
  auto with = [](int page, std::vector<std::string> lines) {
    Pages pages = AllPages();
    pages[page] = std::move(lines);
    return Source(pages);
  };
  // Page 1 starts on source line 1 with its marker; page N's marker is then on
  // line 2N - 1 when every page before has one line.
  cases.push_back({"page 1 longer than 8 lines", with(1, std::vector<std::string>(9, "x")),
                   "page 1, line 9: the page has 9 lines, but at most 8", 10});
  cases.push_back({"page 5 longer than 14 lines", with(5, std::vector<std::string>(15, "x")),
                   "page 5, line 15: the page has 15 lines, but at most 14", 9 + 15});
  cases.push_back({"line of 63 characters", with(7, {"ok", std::string(63, 'y')}),
                   "page 7, line 2 is 63 characters long, more than 62", 13 + 2});
  cases.push_back({"line beginning with the end mark", with(2, {"fine", "!oops"}),
                   "page 2, line 2 begins with \"!\"", 3 + 2});
  cases.push_back({"a tab", with(3, {"tab\there"}),
                   "page 3, line 1 holds a character that is not printable ASCII", 5 + 1});
  cases.push_back({"a character outside ASCII", with(3, {"gr\xc3\xbc\xc3\x9f"}),
                   "page 3, line 1 holds a character that is not printable ASCII", 5 + 1});
  {
    Pages pages = AllPages();
    pages.erase(12);
    // An absent page has no line to point at, so the error carries 0 and the check for a line
    // prefix below is passed over.
    cases.push_back({"missing page", Source(pages), "page 12 is missing", 0});
  }
  // A line added behind every page: the pages' two lines each, then this one.
  const int behind = 2 * kHelpPageCount + 1;
  const std::string pages = "the pages 1 to " + std::to_string(kHelpPageCount);
  const std::string beyond = std::to_string(kHelpPageCount + 1);
  cases.push_back({"repeated page", Source(AllPages()) + "@page 4 again\ntext\n",
                   "page 4 appears twice (first on line 7)", behind});
  cases.push_back({"the page beyond the last", Source(AllPages()) + "@page " + beyond + "\n",
                   "page " + beyond + " is not one of " + pages, behind});
  cases.push_back({"page 0", "@page 0\n" + Source(AllPages()), "page 0 is not one of " + pages, 1});
  // Twenty nines exceed even a 64-bit integer, so the number must be refused without wrapping into
  // the valid range; the expected wording names no value.
  cases.push_back({"a huge page number", "@page 99999999999999999999\n" + Source(AllPages()),
                   "page number is not one of " + pages, 1});
  cases.push_back({"marker without a number", "@page\n" + Source(AllPages()), "needs a page number", 1});
  cases.push_back({"marker with a word", Source(AllPages()) + "@page four\n", "needs a page number", behind});
  cases.push_back({"marker with a glued word", Source(AllPages()) + "@page 4b\n", "needs a page number", behind});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      BuildHelpFile(c.source);
      ADD_FAILURE() << "not refused";
    } catch (const HelpSourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(e.SourceLine(), c.sourceLine) << e.what();
      if (c.sourceLine > 0) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.sourceLine) + ": ", 0), 0u)
            << e.what();
      }
    }
  }
}

TEST(BuildHelpFileTest, LimitsThemselvesAreAccepted) {
  Pages pages = AllPages();
  // The fault test refuses 9 lines, 15 lines and 63 characters where this one accepts 8, 14 and
  // 62, so together they pin each limit from both sides.
  pages[1] = std::vector<std::string>(8, std::string(62, 'a'));
  pages[2] = std::vector<std::string>(14, std::string(62, 'b'));
  EXPECT_NO_THROW(BuildHelpFile(Source(pages)));
  EXPECT_EQ(HelpPageLineLimit(1), 8);
  for (int page = 2; page <= kHelpPageCount; ++page) EXPECT_EQ(HelpPageLineLimit(page), 14);
}

// The built tool itself: the file it writes, and its refusal.
int RunTool(const std::filesystem::path& source, const std::filesystem::path& output,
            const std::filesystem::path& errors) {
  const std::string tool = (std::filesystem::path(NVMAN_BINARY_DIR) / "mkhelp").string();
  // Single quotes keep the blanks in a path together, which the name "no such file" below needs.
  // Standard error goes to a file so that the messages can be read back.
  const std::string command =
      "'" + tool + "' '" + source.string() + "' '" + output.string() + "' 2>'" + errors.string() + "'";
  // system returns a wait status, not an exit code; -1 stands for a shell that did not exit
  // normally and matches no expected status.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MkHelpToolTest, WritesTheHelpFileOrRefusesWithoutWriting) {
  test::ScratchDir dir;
  const std::string good = Source(AllPages());
  dir.Write("good.txt", good);
  EXPECT_EQ(RunTool(dir.Path() / "good.txt", dir.Path() / "nv_man.hlp", dir.Path() / "errors"), 0);
  EXPECT_EQ(dir.Read("nv_man.hlp"), BuildHelpFile(good));
  EXPECT_EQ(dir.Read("errors"), "");

  Pages pages = AllPages();
  pages[9] = {"fine", std::string(70, 'z')};
  dir.Write("bad.txt", Source(pages));
  EXPECT_EQ(RunTool(dir.Path() / "bad.txt", dir.Path() / "out.hlp", dir.Path() / "errors"), 1);
  EXPECT_FALSE(dir.Has("out.hlp"));
  EXPECT_FALSE(dir.Has("out.hlp.tmp"));
  const std::string message = dir.Read("errors");
  EXPECT_NE(message.find("page 9, line 2 is 70 characters long"), std::string::npos) << message;
  EXPECT_NE(message.find("bad.txt: line 19:"), std::string::npos) << message;

  EXPECT_EQ(RunTool(dir.Path() / "no such file", dir.Path() / "out.hlp", dir.Path() / "errors"), 1);
  EXPECT_FALSE(dir.Has("out.hlp"));
}

// The shipped help file is what the tool makes of the source in the repository.
TEST(MkHelpToolTest, ShippedHelpFileIsBuiltFromTheSource) {
  test::ScratchDir dir;
  std::filesystem::copy_file(std::filesystem::path(NVMAN_SOURCE_DIR) / "help" / "nv_man.txt",
                             dir.Path() / "src");
  std::filesystem::copy_file(std::filesystem::path(NVMAN_HELP_FILE), dir.Path() / "built");
  // The comparison is byte for byte, so an edit to nv_man.txt that changes the output needs the
  // help file rebuilt before this passes.
  EXPECT_EQ(dir.Read("built"), BuildHelpFile(dir.Read("src")));
}

}  // namespace
}  // namespace nv
