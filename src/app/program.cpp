/*
 * Chooses colours by MonoMode, read afresh on each call.
 */
#include "app/program.h"

#include "platform/text_screen.h"
#include "screen/attr.h"

namespace nv {

ColourScheme Program::Colours() const {
  auto attr = [](int fg, int bg) { return static_cast<std::uint8_t>(MakeAttr(fg, bg)); };
  // The values follow ColourScheme's field order; only the third, the bar, depends on the mode.
  return {attr(15, 0), attr(15, 0), MonoMode ? attr(15, 0) : attr(15, 4), attr(4, 0), attr(7, 0)};
}

void Program::SetTextColour(int fg, int bg) const {
  if (MonoMode) {
    screen.SetForeground(fg);
  } else {
    screen.SetColour(fg, bg);
  }
}

}  // namespace nv
