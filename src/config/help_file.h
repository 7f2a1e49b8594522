// The help file "nv_man.hlp": fixed records of 14 lines of 62 characters, one
// record a page, page 1 first.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace nv {

class FileSystem;

constexpr int kHelpRecordSize = 868;  // 14 lines of 62 characters
constexpr int kHelpLines = 14;
constexpr int kHelpLineWidth = 62;
constexpr char kHelpEndMark = '!';  // a line beginning with it ends the page
inline constexpr std::string_view kHelpFileName = "nv_man.hlp";

// The number of lines of a help record (0..14): those before the first line
// whose first byte is "!". Bytes missing from a short record count as zeros.
int HelpPageLength(std::string_view record);

// Where help pages come from when the data directory has no nv_man.hlp of its
// own: the installed help file, else the pages built into the program. Either
// may be absent (empty); with neither, a help page shows empty.
struct HelpPlaces {
  // The files of the directory the help file is installed in (its nv_man.hlp,
  // when there is one), looked up only when a page is wanted; null, or not
  // set, where nothing is installed.
  std::function<FileSystem*()> installed;
  std::string_view builtInFile;  // the bytes of a whole nv_man.hlp
};

// The record of page (1..), kHelpRecordSize bytes, read afresh; zeros where
// the file has none. The data directory's own nv_man.hlp (in files) comes
// first, then the installed one, then the pages built into the program;
// nothing is ever created.
std::string ReadHelpRecord(FileSystem& files, const HelpPlaces& places, int page);

}  // namespace nv
