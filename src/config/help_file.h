// The help file "nv_man.hlp": fixed records of 14 lines of 62 characters, one
// record a page, page 1 first.
#pragma once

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

// The record of page (1..), kHelpRecordSize bytes, read afresh; zeros where
// the file has none. A missing help file is created empty.
std::string ReadHelpRecord(FileSystem& files, int page);

}  // namespace nv
