#include "fields/edit_box.h"

#include "app/main_screen.h"
#include "app/program.h"
#include "platform/text_screen.h"
#include "screen/attr.h"
#include "screen/box.h"
#include "screen/edit_line.h"

namespace nv {

int CentredFieldColumn(int width) {
  const int twice = 81 - width;  // twice (37 - width) / 2 + 22
  const int down = twice >= 0 ? twice / 2 : -((1 - twice) / 2);
  if (twice % 2 == 0) return down;
  return down % 2 == 0 ? down : down + 1;
}

void DrawEditBox(Program& p, const EditBox& box) {
  RestoreMainScreen(p, kNorvaItem);
  p.SetColourScheme();
  const ColourScheme& c = p.Colours;
  DrawBox(p.screen, 2, box.Left(), 4, box.Right(), 2, c.BoxAttr, c.ShadowAttr, 0);
  DrawJunction(p, 2, box.Left());
  DrawJunction(p, 2, box.Right());
  // The margin cells take the field's colours; a monochrome screen keeps its background.
  if (p.MonoMode) {
    p.screen.SetForeground(15);
  } else {
    p.screen.SetColour(15, 1);
  }
  for (int col : {box.fieldColumn - 1, box.fieldColumn + box.width}) {
    p.screen.Locate(3, col);
    p.screen.Print(" ");
  }
}

void EditUntilEscOrEnter(Program& p, const EditBox& box, std::string_view allowed, std::string& text) {
  const auto attr = static_cast<std::uint8_t>(MakeAttr(1, 15));
  for (;;) {
    const int exit = EditLine(p.screen, p.keyboard, allowed, text, 3, box.fieldColumn, attr, 0, 0);
    if (exit == 0 || exit == 1) return;  // Esc or Enter
  }
}

}  // namespace nv
