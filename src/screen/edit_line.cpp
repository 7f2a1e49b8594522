// Placeholder until the toolkit lands.
#include "screen/edit_line.h"

#include "platform/keyboard.h"

namespace nv {

std::int16_t EditLine(TextScreen&, Keyboard& keyboard, std::string_view, std::string&, int, int, std::uint8_t,
                      int, int) {
  return keyboard.ReadKey() == 27 ? 0 : 1;
}

}  // namespace nv
