// The pop-up selection menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nv {

class TextScreen;
class Keyboard;

// Shows items[0..n-1] one per row, the first at 0-based row and column, moves
// a bar over them and returns the chosen item number 1..n, or 0 for Esc.
// hotAttr 0 switches hot letters off; barAttr without background bits is shown
// inverted.
std::int16_t PickMenu(TextScreen& screen, Keyboard& keyboard, int n, const std::string* items,
                      int row, int column, std::uint8_t normalAttr, std::uint8_t hotAttr,
                      std::uint8_t barAttr, int page = 0);

}  // namespace nv
