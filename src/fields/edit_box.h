// The one-line edit box of every value the operator types: a framed box
// hanging from the double line on row 2, a field on row 3 with a margin cell
// on each side, and EditLine running until Esc or Enter.
#pragma once

#include <string>
#include <string_view>

namespace nv {

struct Program;

// The field's first column and its width; the box runs from two columns
// left of the field to one column right of the margin cell behind it.
struct EditBox {
  int fieldColumn;
  int width;
  int Left() const { return fieldColumn - 2; }
  int Right() const { return fieldColumn + width + 1; }
};

// n / 2 rounded to the nearest whole number, a half to the even neighbour.
int HalfRoundedToEven(int n);

// The field column of a width, centred on the screen: the whole number
// nearest to (37 - width) / 2 + 22, a half going to the even neighbour.
int CentredFieldColumn(int width);

// Restores the main screen with " Norva " highlighted and draws the box, its
// junctions and the two margin cells.
void DrawEditBox(Program& program, const EditBox& box);

// Edits text on row 3 of the box until Esc or Enter; any other exit key goes
// on editing. Esc does not cancel: text holds every change either way.
void EditUntilEscOrEnter(Program& program, const EditBox& box, std::string_view allowed,
                         std::string& text);

}  // namespace nv
