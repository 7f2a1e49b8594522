// The help viewer: one page of "nv_man.hlp" in a framed box.
#pragma once

#include "config/help_file.h"

namespace nv {

struct Program;

// Draws help page (1..) with the box's top border on topRow (at most 22); the
// caller then waits for a key and redraws its own screen. The record is read
// afresh on every call, from the data directory's nv_man.hlp or, when it has
// none, from the program's HelpPlaces; nothing is ever created. A page behind
// the end of the file, or with no help file anywhere, shows as 14 empty lines.
// A page longer than the screen has room for below topRow shows only the lines
// that fit; a page of no lines shows one empty line.
void ShowHelp(Program& program, int page, int topRow);
// ShowHelp, then waits for any key; the caller redraws its own screen.
void ShowHelpAndWait(Program& program, int page, int topRow);

}  // namespace nv
