// Screen pictures for tests: a page as lines of text (CP437 shown as Unicode)
// and as rows of attribute bytes, so that a failing test shows the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_screen.h"

namespace nv::test {

// s written n times (the rows of boxes and hatching in expected pictures).
std::string Repeat(const std::string& s, int n);

// Columns col1..col2 of a row as UTF-8 text.
std::string RowText(const TextScreen& screen, int row, int col1 = 1, int col2 = TextScreen::kCols,
                    int page = 0);
// The whole page, 25 lines joined by line ends.
std::string ScreenText(const TextScreen& screen, int page = 0);
// Attributes of columns col1..col2 of a row, two hex digits a cell, e.g. "4F4F07".
std::string RowAttrs(const TextScreen& screen, int row, int col1 = 1, int col2 = TextScreen::kCols,
                     int page = 0);
// The whole page's attributes, 25 lines of 160 hex digits.
std::string AttrPicture(const TextScreen& screen, int page = 0);

// The rectangle whose top-left cell is (top, left) holds the expected lines
// (UTF-8, each as wide as the rectangle). On failure both pictures are shown.
::testing::AssertionResult ScreenShows(const TextScreen& screen, int top, int left,
                                       const std::vector<std::string>& expected, int page = 0);
// The same for attributes: each expected row is hex digit pairs, one a cell.
::testing::AssertionResult AttrsShow(const TextScreen& screen, int top, int left,
                                     const std::vector<std::string>& expected, int page = 0);

// A whole page against a golden picture: 25 text lines, a line "--", 25 attribute lines.
std::string GoldenPicture(const TextScreen& screen, int page = 0);
// NVMAN_WRITE_GOLDEN=1 in the environment writes a missing or differing
// picture (the check still fails, for the picture to be reviewed).
::testing::AssertionResult MatchesGolden(const TextScreen& screen, const std::string& goldenPath);

}  // namespace nv::test
