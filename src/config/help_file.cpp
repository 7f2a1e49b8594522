/*
 * Fetches one fixed-size help page and tells how many of its lines hold text. ReadHelpRecord picks
 * a source, reads at the page's offset and pads the result; HelpPageLength then scans that record.
 */
#include "config/help_file.h"

#include <cstdint>
#include <limits>

#include "platform/file_system.h"

namespace nv {

int HelpPageLength(std::string_view record) {
  for (int j = 0; j < kHelpLines; ++j) {
    const std::size_t first = static_cast<std::size_t>(j) * kHelpLineWidth;
    // The size test comes first, so a short record is not read past its end. A mark at byte 124
    // gives 2.
    if (first < record.size() && record[first] == kHelpEndMark) return j;
  }
  return kHelpLines;
}

std::string ReadHelpRecord(FileSystem& files, const HelpPlaces& places, int page) {
  std::string record;
  if (page >= 1) {
    // Even the largest int page lies far inside a signed 64-bit offset.
    static_assert(static_cast<std::uint64_t>(std::numeric_limits<int>::max()) * kHelpRecordSize <
                  static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    // Page 3 starts at 2 * 868 = 1736.
    const std::uint64_t offset = static_cast<std::uint64_t>(page - 1) * kHelpRecordSize;
    FileSystem* installed = nullptr;
    // The file's presence decides, not the page's: a page past its end does not fall through to
    // the next source.
    if (files.Exists(kHelpFileName)) {
      record = files.ReadBlock(kHelpFileName, offset, kHelpRecordSize);
    } else if (places.installed && (installed = places.installed()) != nullptr && installed->Exists(kHelpFileName)) {
      record = installed->ReadBlock(kHelpFileName, offset, kHelpRecordSize);
    } else if (offset < places.builtInFile.size()) {
      record = std::string(places.builtInFile.substr(offset, kHelpRecordSize));
    }
  }
  record.resize(kHelpRecordSize, '\0');
  return record;
}

}  // namespace nv
