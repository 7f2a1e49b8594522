// The lines of a text file, as every reader of the program splits them.
#include "platform/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace nv {
namespace {

TEST(SplitTextLinesTest, LineEnds) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"\r\n\r\n", {"", ""}},
      {"A\rB\n", {"A", "B"}},  // a lone CR ends a line, as DOS-era editors leave them
      {"A\rB\rC", {"A", "B", "C"}},
      {"A\r\rB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},  // LF then CR: two line ends
      {"A\r\n\nB", {"A", "", "B"}},
      {"A\r", {"A"}},
      {"tail", {"tail"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitTextLines(c.data), c.lines) << c.data;
    // The cursor gives the same lines, as views into the data itself.
    std::vector<std::string> viewed;
    TextLines cursor(c.data);
    for (std::string_view line; cursor.Next(line);) {
      EXPECT_GE(line.data(), c.data.data()) << c.data;
      EXPECT_LE(line.data() + line.size(), c.data.data() + c.data.size()) << c.data;
      viewed.emplace_back(line);
    }
    EXPECT_EQ(viewed, c.lines) << c.data;
    std::string_view after = "unchanged";
    EXPECT_FALSE(cursor.Next(after));
    EXPECT_EQ(after, "unchanged");
  }
}

// The message of a screen too small, laid out in the lines it has: words
// kept whole where they fit, a word longer than a line cut.
TEST(WrapWordsTest, WordsInLinesOfAWidth) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", 10, {}},
      {"one", 10, {"one"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 8, {"one two", "three"}},
      {"one two three", 13, {"one two three"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab abcdefghij cd", 4, {"ab", "abcd", "efgh", "ij", "cd"}},
      {"a b", 1, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
    EXPECT_EQ(WrapWords(c.text, c.width), c.lines);
  }
}

}  // namespace
}  // namespace nv
