// Framed boxes with a drop shadow, drawn straight into the cells of a page.
#pragma once

#include <cstdint>

namespace nv {

class TextScreen;

// A box: where it stands, its frame and its colours.
struct BoxOptions {
  // Rows top..bottom and columns left..right, counted from 1 and inclusive.
  int top = 1, left = 1, bottom = 1, right = 1;
  // 1 single, 2 double, 3 double sides, 4 double top and bottom; 5..8 as
  // 1..4; any other a border of blanks.
  int style = 2;
  std::uint8_t attr = 0x07;        // the frame and the blanks inside
  std::uint8_t shadowAttr = 0x07;  // the shadow gets this AND F8h
  int page = 0;
};

// Draws the frame filled with blanks in attr, after its shadow: the cells one
// row down and two columns right get the attribute shadowAttr AND F8h, their
// characters kept.
void DrawBox(TextScreen& screen, const BoxOptions& box);

}  // namespace nv
