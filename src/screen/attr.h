// Text attributes.
#pragma once

#include <cstdint>

namespace nv {

// fg + (bg AND 15) x 16. The foreground is not masked: above 15 it carries
// into the background bits.
std::int16_t MakeAttr(std::int16_t fg, std::int16_t bg);

}  // namespace nv
