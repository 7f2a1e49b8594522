// The screens of the shell: the menu bar and the three screens it opens.
#pragma once

#include <string>

#include "shell/transfer.h"

namespace nv {

struct Program;

Transfer MainMenuLoop(Program& program);
Transfer ConfigureScreen(Program& program);
Transfer SettingsMenu(Program& program);
Transfer SaveQuitDialog(Program& program);

// The settings menu's item texts, 1..16 (entry 0 unused).
const std::string& SettingsMenuItem(int item);

// Every box-and-list screen: a box hanging from the double line on row 2,
// its two top corners joined to it, and a list picked inside it.
struct HangingList {
  int left, bottom, right;  // the box; its top is row 2
  int listColumn;           // PickMenu's 0-based column (its row is 2)
  int count;                // items in MenuItems 1..count
};
// Draws the box and its junctions in the ColourScheme (set from MonoMode)
// and runs PickMenu; returns its result. The main screen must be restored first.
int PickFromHangingList(Program& program, const HangingList& list);

}  // namespace nv
