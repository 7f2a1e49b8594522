// The field entry frame: the item/Help menu and the one-line edit box through
// which every path and number setting is changed.
#pragma once

#include <string>

#include "config/edit_rules.h"
#include "fields/edit_box.h"

namespace nv {

struct Program;
struct Setting;

// Runs the dialogue of a Path or Number setting on value (as wide as the
// setting's value area) until the operator presses Esc in the item/Help menu;
// returns the value taken last.
std::string FieldEntry(Program& program, const Setting& setting, std::string value);

// Where the dialogue of one setting stands on the screen (columns from 1).
struct FieldFrame {
  int menuColumn;  // left border of the item/Help menu's box
  int menuWidth;   // that box's right border is menuColumn + menuWidth
  EditBox box;     // the value field and the edit box around it
};
// The frame for a caption of captionLength characters and a value of width
// characters; numbers stand three columns further right.
FieldFrame FrameOfField(int captionLength, int width, bool number);

}  // namespace nv
