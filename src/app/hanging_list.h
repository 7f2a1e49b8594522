// The box-and-list screens: a box hanging from the double line on row 2, its
// two top corners joined to it, and a list picked inside it.
#pragma once

#include <string>
#include <vector>

namespace nv {

struct Program;

// Draws a box in the colour scheme from row 2 down to bottom, its two top
// corners joined to the double line on row 2.
void DrawHangingBox(Program& program, int left, int bottom, int right);

struct HangingList {
  int left, bottom, right;  // the box; its top is row 2
  int listColumn;           // PickMenu's 0-based column (its row is 2)
};
// Draws the box and its junctions in the colour scheme and runs PickMenu on
// the items; returns its result (1..n, or 0 for Esc). The main screen must be
// restored first.
int PickFromHangingList(Program& program, const HangingList& list, const std::vector<std::string>& items);

}  // namespace nv
