/*
 * Joins a box to the line on row 2 by overprinting its two top corners, and builds the list
 * screens on that: the frame is drawn first, then PickMenu runs inside it and its result is
 * returned unchanged.
 */
#include "app/hanging_list.h"

#include "app/main_screen.h"
#include "app/program.h"
#include "screen/box.h"
#include "screen/pick_menu.h"

namespace nv {

void DrawHangingBox(Program& p, int left, int bottom, int right) {
  const ColourScheme c = p.Colours();
  DrawBox(p.screen, {.top = 2, .left = left, .bottom = bottom, .right = right, .style = 2, .attr = c.BoxAttr,
                     .shadowAttr = c.ShadowAttr});
  // Has to follow DrawBox, whose own corners would otherwise cover the junctions.
  DrawJunction(p, 2, left);
  DrawJunction(p, 2, right);
}

int PickFromHangingList(Program& p, const HangingList& list, const std::vector<std::string>& items) {
  DrawHangingBox(p, list.left, list.bottom, list.right);
  const ColourScheme c = p.Colours();
  return PickMenu(p.screen, p.keyboard, items,
                  {.row = 2, .column = list.listColumn, .normalAttr = c.ListTextAttr,
                   .hotAttr = c.ListFirstCharAttr, .barAttr = c.ListBarAttr});
}

}  // namespace nv
