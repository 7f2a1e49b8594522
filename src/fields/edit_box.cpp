#include "fields/edit_box.h"

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "platform/text_screen.h"
#include "screen/attr.h"
#include "screen/edit_line.h"

namespace nv {

int HalfRoundedToEven(int n) {
  const int q = n / 2;  // truncated toward zero
  const int r = n % 2;  // -1, 0 or 1
  if (r == 0) return q;
  // Exactly halfway between q and q + r: take the even one.
  return q % 2 == 0 ? q : q + r;
}

// 22 is even, so rounding the half before adding it rounds the sum alike.
int CentredFieldColumn(int width) { return HalfRoundedToEven(37 - width) + 22; }

void DrawEditBox(Program& p, const EditBox& box) {
  RestoreMainScreen(p, kNorvaItem);
  DrawHangingBox(p, box.Left(), 4, box.Right());
  // The margin cells take the field's colours; a monochrome screen keeps its background.
  p.SetTextColour(15, 1);
  for (int col : {box.fieldColumn - 1, box.fieldColumn + box.width}) {
    p.screen.Locate(3, col);
    p.screen.Print(" ");
  }
}

void EditUntilEscOrEnter(Program& p, const EditBox& box, std::string_view allowed, std::string& text) {
  const EditLineOptions options{.allowed = allowed,
                                .row = 3,
                                .column = box.fieldColumn,
                                .attr = static_cast<std::uint8_t>(MakeAttr(1, 15))};
  for (;;) {
    const int exit = EditLine(p.screen, p.keyboard, text, options);
    if (exit == 0 || exit == 1) return;  // Esc or Enter
  }
}

}  // namespace nv
