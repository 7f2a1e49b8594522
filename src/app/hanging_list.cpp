#include "app/hanging_list.h"

#include "app/main_screen.h"
#include "app/program.h"
#include "screen/box.h"
#include "screen/pick_menu.h"

namespace nv {

int PickFromHangingList(Program& p, const HangingList& list, const std::vector<std::string>& items) {
  const ColourScheme c = p.Colours();
  DrawBox(p.screen, 2, list.left, list.bottom, list.right, 2, c.BoxAttr, c.ShadowAttr);
  DrawJunction(p, 2, list.left);
  DrawJunction(p, 2, list.right);
  return PickMenu(p.screen, p.keyboard, items,
                  {.row = 2, .column = list.listColumn, .normalAttr = c.ListTextAttr,
                   .hotAttr = c.ListFirstCharAttr, .barAttr = c.ListBarAttr});
}

}  // namespace nv
