// The help viewer: one page of "nv_man.hlp" in a framed box.
#pragma once

namespace nv {

struct Program;

constexpr int kHelpRecordSize = 868;  // 14 lines of 62 characters
constexpr int kHelpLines = 14;
constexpr int kHelpLineWidth = 62;

// Draws help page (1..) with the box's top border on topRow; the caller then
// waits for a key and redraws its own screen.
void ShowHelp(Program& program, int page, int topRow);

}  // namespace nv
