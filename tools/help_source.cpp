/*
 * Turns the readable help text into fixed-size records in two passes. The first splits the source
 * into lines and files each under the page whose marker came last, so pages may appear in any
 * order. The second goes through the pages by number, trims, checks and pads them, and appends
 * them to the result. Marker faults anywhere are therefore reported before faults in page text,
 * and the first fault ends the build by exception.
 */
#include "tools/help_source.h"

#include <array>
#include <optional>
#include <vector>

#include "config/help_file.h"
#include "platform/file_system.h"
#include "platform/text_lines.h"

namespace nv {
namespace {

constexpr std::string_view kMarker = "@page";

struct SourcePage {
  int markerLine = 0;  // source line of the marker; 0 while the page is not seen
  std::vector<std::string> lines;
  // Runs parallel to lines: both must grow and shrink together, or errors would name the wrong
  // source line.
  std::vector<int> sourceLines;
};

// A blank or the end of the line must follow the word, so "@pages" counts as ordinary text.
bool IsMarker(std::string_view line) {
  return line.substr(0, kMarker.size()) == kMarker &&
         (line.size() == kMarker.size() || line[kMarker.size()] == ' ');
}

constexpr int kFarOutOfRange = -1;

// The page number of a marker line (kFarOutOfRange for one of many digits), or
// nothing when the marker has no number.
std::optional<int> MarkerPage(std::string_view line) {
  std::size_t i = kMarker.size();
  while (i < line.size() && line[i] == ' ') ++i;
  int number = 0;
  std::size_t digits = 0;
  // With 12345 the value reaches 1234, which is above 1000, so the next digit turns it into -1,
  // and it stays negative however many digits follow.
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
    if (number >= 0 && number <= 1000)
      number = number * 10 + (line[i] - '0');
    else
      number = kFarOutOfRange;  // stops before it could overflow
  }
  // "@page 3 Title" gives 3, while "@page 3x" and "@page -1" give nothing.
  if (digits == 0 || (i < line.size() && line[i] != ' ')) return std::nullopt;
  return number;
}

std::string Place(int page, int line) {
  return "page " + std::to_string(page) + ", line " + std::to_string(line);
}

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

int HelpPageLineLimit(int page) { return page == 1 ? 8 : kHelpLines; }

HelpSourceError::HelpSourceError(int sourceLine, const std::string& message)
    : std::runtime_error(sourceLine > 0 ? "line " + std::to_string(sourceLine) + ": " + message : message),
      sourceLine_(sourceLine) {}

std::string BuildHelpFile(std::string_view source) {
  // Indexed by page number; element 0 stays unused.
  std::array<SourcePage, kHelpPageCount + 1> pages;  // 1..18
  SourcePage* current = nullptr;

  const std::vector<std::string> lines = SplitTextLines(source);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const int sourceLine = static_cast<int>(index) + 1;
    const std::string& line = lines[index];
    if (IsMarker(line)) {
      const std::optional<int> number = MarkerPage(line);
      if (!number) throw HelpSourceError(sourceLine, "a page marker needs a page number: \"@page N\"");
      const int page = *number;
      if (page < 1 || page > kHelpPageCount) {
        throw HelpSourceError(
            sourceLine, "page " + (page == kFarOutOfRange ? std::string("number") : std::to_string(page)) +
                            " is not one of the pages 1 to " + std::to_string(kHelpPageCount));
      }
      if (pages[page].markerLine != 0) {
        throw HelpSourceError(sourceLine, "page " + std::to_string(page) + " appears twice (first on line " +
                                              std::to_string(pages[page].markerLine) + ")");
      }
      current = &pages[page];
      current->markerLine = sourceLine;
      continue;
    }
    if (current == nullptr) continue;  // the heading before the first page
    current->lines.push_back(line);
    current->sourceLines.push_back(sourceLine);
  }

  std::string file;
  file.reserve(static_cast<std::size_t>(kHelpPageCount) * kHelpRecordSize);
  for (int page = 1; page <= kHelpPageCount; ++page) {
    SourcePage& p = pages[page];
    if (p.markerLine == 0) throw HelpSourceError(0, "page " + std::to_string(page) + " is missing");
    // Trimming comes before the count, so trailing blank lines never use up the page's limit. A
    // page may end up with no lines at all.
    while (!p.lines.empty() && IsBlankLine(p.lines.back())) {
      p.lines.pop_back();
      p.sourceLines.pop_back();
    }
    const int count = static_cast<int>(p.lines.size());
    for (int j = 1; j <= count; ++j) {
      const std::string& line = p.lines[j - 1];
      const int at = p.sourceLines[j - 1];
      if (j > HelpPageLineLimit(page)) {
        throw HelpSourceError(at, Place(page, j) + ": the page has " + std::to_string(count) +
                                      " lines, but at most " + std::to_string(HelpPageLineLimit(page)) +
                                      " fit on the screen");
      }
      if (line.size() > static_cast<std::size_t>(kHelpLineWidth)) {
        throw HelpSourceError(at, Place(page, j) + " is " + std::to_string(line.size()) +
                                      " characters long, more than " + std::to_string(kHelpLineWidth));
      }
      for (unsigned char c : line) {
        if (c < 32 || c > 126) {
          throw HelpSourceError(at, Place(page, j) + " holds a character that is not printable ASCII");
        }
      }
      if (!line.empty() && line[0] == kHelpEndMark) {
        throw HelpSourceError(at, Place(page, j) + " begins with \"!\", which would end the page there");
      }
    }
    // A page of 5 lines gives rows 1 to 5 as text, row 6 with the end mark and blank rows after
    // it. A page that fills all rows gets no end mark.
    for (int j = 1; j <= kHelpLines; ++j) {
      std::string row;
      if (j <= count) {
        row = p.lines[j - 1];
      } else if (j == count + 1) {
        row = std::string(1, kHelpEndMark);
      }
      // Only ever pads, since longer lines were refused above. Rows have no separators, so each
      // must have the exact width.
      row.resize(kHelpLineWidth, ' ');
      file += row;
    }
  }
  return file;
}

}  // namespace nv
