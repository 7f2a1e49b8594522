// The line editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nv {

class TextScreen;
class Keyboard;

// Edits text (its length fixed) in place on one row, the field's first cell at
// row and column counted from 1, typing only characters of allowed. Returns
// the index (0..50) of the exit key that ended the edit; exitKeys 1..50 makes
// entries 0..exitKeys active, 0 or less all 51. attr is the inverse of the
// field's colours (its nibbles are swapped, bit 7 cleared).
std::int16_t EditLine(TextScreen& screen, Keyboard& keyboard, std::string_view allowed,
                      std::string& text, int row, int column, std::uint8_t attr, int page,
                      int exitKeys);

}  // namespace nv
