#include "fields/help.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/file_system.h"
#include "platform/text_screen.h"
#include "screen/box.h"
#include "shell/program.h"

namespace nv {
namespace {

constexpr int kBoxLeft = 7;
constexpr int kBoxRight = 71;
constexpr int kTextColumn = 9;
constexpr int kLastBoxRow = TextScreen::kRows - 1;  // the shadow needs the row below

// The page's record, kHelpRecordSize bytes; zeros where the file has none.
// The data directory's own nv_man.hlp comes first, then the installed one,
// then the pages built into the program; nothing is created.
std::string ReadHelpRecord(Program& p, int page) {
  std::string record;
  if (page >= 1) {
    // Even the largest int page lies far inside a signed 64-bit offset.
    static_assert(static_cast<std::uint64_t>(std::numeric_limits<int>::max()) * kHelpRecordSize <
                  static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    const std::uint64_t offset = static_cast<std::uint64_t>(page - 1) * kHelpRecordSize;
    const std::filesystem::path& installed = p.Help.installedFile;
    if (p.files.Exists(kHelpFileName)) {
      record = p.files.ReadBlock(kHelpFileName, offset, kHelpRecordSize);
    } else if (!installed.empty() && std::filesystem::exists(installed)) {
      DirectoryFileSystem shelf(installed.parent_path());
      record = shelf.ReadBlock(installed.filename().string(), offset, kHelpRecordSize);
    } else if (offset < p.Help.builtInFile.size()) {
      record = std::string(p.Help.builtInFile.substr(offset, kHelpRecordSize));
    }
  }
  record.resize(kHelpRecordSize, '\0');
  return record;
}

}  // namespace

int HelpPageLength(std::string_view record) {
  for (int j = 0; j < kHelpLines; ++j) {
    const std::size_t first = static_cast<std::size_t>(j) * kHelpLineWidth;
    if (first < record.size() && record[first] == kHelpEndMark) return j;
  }
  return kHelpLines;
}

void ShowHelp(Program& p, int page, int topRow) {
  const std::string record = ReadHelpRecord(p, page);

  // A page too long for the rows below topRow is cut to what fits, so that box
  // and shadow stay on the screen; a page of no lines gets one empty inner row,
  // since a box needs at least one.
  const int room = kLastBoxRow - topRow - 1;
  const int lines = std::min(HelpPageLength(record), room);
  const int innerRows = std::max(lines, 1);

  DrawBox(p.screen, topRow, kBoxLeft, topRow + innerRows + 1, kBoxRight, 2, 4, 7, 0);
  if (p.MonoMode) {
    p.screen.SetForeground(15);
  } else {
    p.screen.SetColour(15, 0);
  }
  for (int j = 1; j <= lines; ++j) {
    p.screen.Locate(topRow + j, kTextColumn);
    p.screen.PrintLine(
        std::string_view(record).substr(static_cast<std::size_t>(j - 1) * kHelpLineWidth, kHelpLineWidth));
  }
}

}  // namespace nv
