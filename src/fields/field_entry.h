// The field entry frame: the item/Help menu and the one-line edit box through
// which every path and number setting is changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// What the frame makes of the edit text when Esc or Enter ends the edit.
struct TakenText {
  enum class Outcome {
    Taken,          // the text is the setting's value now
    GiveBack,       // empty where the setting may not be: the previous value comes back, editing goes on
    NumberRefused,  // a number out of range: the edit box starts again with the previous value
  };
  Outcome outcome;
  std::string text;  // Taken: the value as taken ("0" and blanks for a zero)
};
// previous: the value the dialogue holds; edited: the edit text, as wide.
TakenText TakeEditedText(const Setting& setting, std::string_view previous, std::string_view edited);

// The edit text read as a whole number: the digits in order, blanks anywhere
// skipped, a leading minus sign taken, reading stopped at any other character
// (no digit reads as 0). Nothing when the number lies outside 0..max; a digit
// string of any length is simply out of range.
std::optional<std::int32_t> ReadFieldNumber(std::string_view text, std::int32_t max);

}  // namespace nv
