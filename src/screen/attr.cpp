/*
 * Packs two colours into one attribute number: 15 on 4 gives 79.
 */
#include "screen/attr.h"

namespace nv {

std::int16_t MakeAttr(std::int16_t fg, std::int16_t bg) {
  return static_cast<std::int16_t>(fg + (bg & 15) * 16);
}

}  // namespace nv
