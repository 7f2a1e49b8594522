/*
 * Builds the shown text in one pass, widening each byte outside printable ASCII to four characters
 * with HexByte's two digits.
 */
#include "platform/printable.h"

namespace nv {

std::string HexByte(unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return {kHex[byte >> 4], kHex[byte & 0xF]};
}

std::string Printable(std::string_view bytes, std::size_t limit) {
  std::string out;
  out.reserve(bytes.size() < limit ? bytes.size() : limit);
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += HexByte(c);
    }
  }
  // The limit counts input bytes, not output: with limit 2, 1Bh 41h 42h gives \x1BA...
  if (bytes.size() > limit) out += "...";
  return out;
}

}  // namespace nv
