/*
 * Copies text through and spells the bytes that may not pass as \xHH. Printable judges single
 * bytes; PrintableUtf8 judges decoded characters and hands Printable what it must escape.
 */
#include "platform/printable.h"

#include <new>

#include "platform/cp437.h"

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
  // The limit counts input bytes, not output: 41h 07h 42h with limit 2 gives A\x07 and then the
  // dots.
  if (bytes.size() > limit) out += "...";
  return out;
}

std::string PrintableUtf8(std::string_view text, bool utf8) {
  std::string out;
  while (!text.empty()) {
    char32_t cp = 0;
    const int length = DecodeUtf8(text, cp);
    const auto first = static_cast<unsigned char>(text.front());
    if (text.front() == '\n' || (first >= 0x20 && first < 0x7F)) {
      out += text.front();
      text.remove_prefix(1);
    } else if (length > 1 && cp >= 0xA0) {
      out += utf8 ? std::string(text.substr(0, static_cast<std::size_t>(length)))
                  : Printable(text.substr(0, static_cast<std::size_t>(length)));
      text.remove_prefix(static_cast<std::size_t>(length));
    } else {
      // Only one byte is taken, so decoding resumes at the very next one and a stray byte cannot
      // swallow good text after it.
      out += Printable(text.substr(0, 1));
      text.remove_prefix(1);
    }
  }
  return out;
}

std::string ErrorText(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error)) return "memory exhausted";
  // Line ends in the message become \x0A here, unlike in PrintableUtf8.
  return Printable(error.what());
}

}  // namespace nv
