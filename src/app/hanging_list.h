// The box-and-list screens: a box hanging from the double line on row 2, its
// two top corners joined to it, and a list picked inside it.
#pragma once

namespace nv {

struct Program;

struct HangingList {
  int left, bottom, right;  // the box; its top is row 2
  int listColumn;           // PickMenu's 0-based column (its row is 2)
  int count;                // items in MenuItems 1..count
};
// Draws the box and its junctions in the ColourScheme (set from MonoMode)
// and runs PickMenu; returns its result. The main screen must be restored first.
int PickFromHangingList(Program& program, const HangingList& list);

}  // namespace nv
