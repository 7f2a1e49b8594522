// Framed boxes with a drop shadow, drawn straight into the cells of a page.
#pragma once

#include <cstdint>

namespace nv {

class TextScreen;

// Draws the frame (rows top..bottom, columns left..right, counted from 1 and
// inclusive) filled with blanks in attr, after its shadow: the cells one row
// down and two columns right get the attribute shadowAttr AND F8h, their
// characters kept. Styles: 1 single, 2 double, 3 double sides, 4 double top
// and bottom; 5..8 as 1..4; any other a border of blanks.
void DrawBox(TextScreen& screen, int top, int left, int bottom, int right, int style,
             std::uint8_t attr, std::uint8_t shadowAttr, int page = 0);

}  // namespace nv
