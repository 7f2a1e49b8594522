// The pop-up selection menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nv {

class TextScreen;
class Keyboard;

struct PickMenuOptions {
  int row = 0;     // 0-based row of the first item
  int column = 0;  // 0-based column of every item's first character
  std::uint8_t normalAttr = 0x0F;
  std::uint8_t hotAttr = 0x0F;  // 0 switches hot letters off
  std::uint8_t barAttr = 0x4F;  // without background bits it is shown inverted
};

// Shows the items one per row, moves a bar over them and returns the chosen
// item number 1..n, or 0 for Esc. The list must not be empty.
std::int16_t PickMenu(TextScreen& screen, Keyboard& keyboard, const std::vector<std::string>& items,
                      const PickMenuOptions& options);

}  // namespace nv
