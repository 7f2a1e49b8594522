/*
 * Paints a framed box and its shadow cell by cell into one page. The style picks six frame
 * characters, the shadow's attributes go down first, and the box then covers the part it overlaps.
 */
#include "screen/box.h"

#include <array>

#include "platform/text_screen.h"

namespace nv {
namespace {

// FrameOfStyle fills these by position, so their order matters.
struct Frame {
  std::uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

// Style 6 becomes 2; 9 becomes 5 and falls to the blanks.
Frame FrameOfStyle(int style) {
  if (style >= 5) style -= 4;
  switch (style) {
    case 1: return {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
    case 2: return {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
    case 3: return {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD};
    case 4: return {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE};
    default: return {' ', ' ', ' ', ' ', ' ', ' '};
  }
}

}  // namespace

void DrawBox(TextScreen& screen, const BoxOptions& box) {
  const auto [top, left, bottom, right, style, attr, shadowAttr, page] = box;
  const Frame f = FrameOfStyle(style);
  const std::uint8_t shadow = shadowAttr & 0xF8;
  // A box on rows 1..3, columns 1..10 shadows rows 2..4, columns 3..12.
  for (int row = top + 1; row <= bottom + 1; ++row) {
    for (int col = left + 2; col <= right + 2; ++col) screen.PutAttr(row, col, shadow, page);
  }
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      const bool firstRow = row == top, lastRow = row == bottom;
      const bool firstCol = col == left, lastCol = col == right;
      std::uint8_t ch = ' ';
      // The first row is tested first, so a one-row box shows its top edge.
      if (firstRow) {
        ch = firstCol ? f.topLeft : lastCol ? f.topRight : f.horizontal;
      } else if (lastRow) {
        ch = firstCol ? f.bottomLeft : lastCol ? f.bottomRight : f.horizontal;
      } else if (firstCol || lastCol) {
        ch = f.vertical;
      }
      screen.PutCell(row, col, ch, attr, page);
    }
  }
}

}  // namespace nv
