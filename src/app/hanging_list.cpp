#include "app/hanging_list.h"

#include "app/main_screen.h"
#include "app/program.h"
#include "screen/box.h"
#include "screen/pick_menu.h"

namespace nv {

int PickFromHangingList(Program& p, const HangingList& list) {
  p.SetColourScheme();
  const ColourScheme& c = p.Colours;
  DrawBox(p.screen, 2, list.left, list.bottom, list.right, 2, c.BoxAttr, c.ShadowAttr, 0);
  DrawJunction(p, 2, list.left);
  DrawJunction(p, 2, list.right);
  return PickMenu(p.screen, p.keyboard, list.count, &p.MenuItems[1], 2, list.listColumn, c.ListTextAttr,
                  c.ListFirstCharAttr, c.ListBarAttr, 0);
}

}  // namespace nv
