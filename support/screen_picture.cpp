/*
 * Turns a text screen into strings, the characters as UTF-8 and the attributes as hex, and
 * compares them with what a test expects. RowText and RowAttrs read one stretch of a row; the
 * whole-screen pictures, the row checks and the golden file check are built on them. A failed row
 * check adds both pictures of the page to its message, so the whole screen can be seen.
 */
#include "support/screen_picture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "platform/printable.h"

namespace nv::test {
namespace {

// Number of Unicode characters in a UTF-8 string.
std::size_t Utf8Length(const std::string& s) {
  std::size_t n = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx). A double line character, E2 95
  // 90, counts as one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string Pictures(const TextScreen& screen, int page) {
  return "\nScreen:\n" + ScreenText(screen, page) + "\nAttributes:\n" + AttrPicture(screen, page) + "\n";
}

}  // namespace

std::string Repeat(const std::string& s, int n) {
  std::string out;
  // A count of zero or less gives an empty text.
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string RowText(const TextScreen& screen, int row, int col1, int col2, int page) {
  std::string out;
  // Both end columns are included, so 3 to 5 gives three characters, and an end before the start
  // gives none.
  for (int col = col1; col <= col2; ++col) out += Cp437ToUtf8(screen.At(row, col, page).ch);
  return out;
}

std::string ScreenText(const TextScreen& screen, int page) {
  std::string out;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    // The newline goes between rows, so the text does not end in one.
    if (row > 1) out += '\n';
    out += RowText(screen, row, 1, TextScreen::kCols, page);
  }
  return out;
}

std::string RowAttrs(const TextScreen& screen, int row, int col1, int col2, int page) {
  std::string out;
  for (int col = col1; col <= col2; ++col) out += HexByte(screen.At(row, col, page).attr);
  return out;
}

std::string AttrPicture(const TextScreen& screen, int page) {
  std::string out;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    if (row > 1) out += '\n';
    out += RowAttrs(screen, row, 1, TextScreen::kCols, page);
  }
  return out;
}

::testing::AssertionResult ScreenShows(const TextScreen& screen, int top, int left,
                                       const std::vector<std::string>& expected, int page) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int row = top + static_cast<int>(i);
    // The width comes from the expected text, counted in characters, because a cell may take
    // several bytes. Ten characters from column 3 compare columns 3 to 12, and what lies beyond
    // them is not checked. An empty string has width 0 and so passes over its row.
    const int width = static_cast<int>(Utf8Length(expected[i]));
    const std::string actual = RowText(screen, row, left, left + width - 1, page);
    if (actual != expected[i]) {
      // Stops at the first row that differs; later rows are not reported.
      return ::testing::AssertionFailure() << "row " << row << " from column " << left << ":\n  expected \""
                                           << expected[i] << "\"\n  actual   \"" << actual << "\""
                                           << Pictures(screen, page);
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult AttrsShow(const TextScreen& screen, int top, int left,
                                     const std::vector<std::string>& expected, int page) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int row = top + static_cast<int>(i);
    // Two hex digits stand for one cell, so "1F1F1F" covers three columns.
    const int width = static_cast<int>(expected[i].size() / 2);
    const std::string actual = RowAttrs(screen, row, left, left + width - 1, page);
    if (actual != expected[i]) {
      return ::testing::AssertionFailure() << "attributes of row " << row << " from column " << left
                                           << ":\n  expected " << expected[i] << "\n  actual   " << actual
                                           << Pictures(screen, page);
    }
  }
  return ::testing::AssertionSuccess();
}

std::string GoldenPicture(const TextScreen& screen, int page) {
  // This layout is what golden files hold byte for byte: characters, a "--" line, attributes, a
  // final newline. A change here makes every stored picture differ.
  return ScreenText(screen, page) + "\n--\n" + AttrPicture(screen, page) + "\n";
}

::testing::AssertionResult MatchesGolden(const TextScreen& screen, const std::string& goldenPath) {
  const std::string actual = GoldenPicture(screen);
  // Binary mode keeps line ends as they are, since the comparison is exact.
  std::ifstream in(goldenPath, std::ios::binary);
  std::stringstream expected;
  if (in) expected << in.rdbuf();
  // The stream is tested again so that a file that could not be opened never counts as a match.
  if (in && expected.str() == actual) return ::testing::AssertionSuccess();
  // On purpose only: a missing or differing picture is written, and the test
  // still fails, so that a person reviews the change before committing it.
  if (std::getenv("NVMAN_WRITE_GOLDEN")) {
    std::ofstream(goldenPath, std::ios::binary) << actual;
    return ::testing::AssertionFailure() << "wrote golden picture " << goldenPath << "; review it with git diff";
  }
  // Tells a picture that could not be opened from one that differs; only the latter has an
  // expected text to show.
  if (!in) {
    return ::testing::AssertionFailure() << "no golden picture " << goldenPath
                                         << " (set NVMAN_WRITE_GOLDEN=1 to write one)" << "\n" << actual;
  }
  return ::testing::AssertionFailure() << "screen differs from " << goldenPath
                                       << " (NVMAN_WRITE_GOLDEN=1 rewrites it)\nExpected:\n" << expected.str()
                                       << "\nActual:\n" << actual;
}

}  // namespace nv::test
