// Placeholder until the toolkit lands: takes the first item on any key but Esc.
#include "screen/pick_menu.h"

#include "platform/keyboard.h"
#include "platform/keys.h"

namespace nv {

std::int16_t PickMenu(TextScreen&, Keyboard& keyboard, int, const std::string*, int, int, std::uint8_t,
                      std::uint8_t, std::uint8_t, int) {
  return keyboard.ReadKey() == key::Esc ? 0 : 1;
}

}  // namespace nv
