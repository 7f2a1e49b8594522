// The help viewer: one page of "nv_man.hlp" in a framed box.
#pragma once

#include <string_view>

namespace nv {

struct Program;

constexpr int kHelpRecordSize = 868;  // 14 lines of 62 characters
constexpr int kHelpLines = 14;
constexpr int kHelpLineWidth = 62;
constexpr char kHelpEndMark = '!';  // a line beginning with it ends the page
inline constexpr std::string_view kHelpFileName = "nv_man.hlp";

// The number of lines of a help record (0..14): those before the first line
// whose first byte is "!". Bytes missing from a short record count as zeros.
int HelpPageLength(std::string_view record);

// Draws help page (1..) with the box's top border on topRow (at most 22); the
// caller then waits for a key and redraws its own screen. The record is read
// afresh on every call, from the data directory's nv_man.hlp or, when it has
// none, from the program's HelpPlaces; nothing is ever created. A page behind
// the end of the file, or with no help file anywhere, shows as 14 empty lines.
// A page longer than the screen has room for below topRow shows only the lines
// that fit; a page of no lines shows one empty line.
void ShowHelp(Program& program, int page, int topRow);

}  // namespace nv
