#include "app/program.h"

#include "screen/attr.h"

namespace nv {

void Program::SetColourScheme() {
  Colours.ListTextAttr = static_cast<std::uint8_t>(MakeAttr(15, 0));
  Colours.ListFirstCharAttr = static_cast<std::uint8_t>(MakeAttr(15, 0));
  Colours.ListBarAttr = static_cast<std::uint8_t>(MonoMode ? MakeAttr(15, 0) : MakeAttr(15, 4));
  Colours.BoxAttr = static_cast<std::uint8_t>(MakeAttr(4, 0));
  Colours.ShadowAttr = static_cast<std::uint8_t>(MakeAttr(7, 0));
}

}  // namespace nv
