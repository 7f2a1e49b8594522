#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace nv {
namespace {

const std::array<std::string, 256>& Utf8Table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int i = 0; i < 256; ++i) AppendUtf8(t[i], kCp437Unicode[i]);
    return t;
  }();
  return table;
}

// Code points and their CP437 codes, sorted by code point for lookup.
const std::array<std::pair<char32_t, std::uint8_t>, 255>& ReverseTable() {
  static const std::array<std::pair<char32_t, std::uint8_t>, 255> table = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 255> t;
    // 00h is left out: it shows as a blank, and U+0020 is 20h.
    for (int i = 1; i < 256; ++i) t[i - 1] = {kCp437Unicode[i], static_cast<std::uint8_t>(i)};
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4] = {};
  out.append(bytes, EncodeUtf8(cp, bytes));
}

const std::string& Cp437ToUtf8(std::uint8_t ch) { return Utf8Table()[ch]; }

std::string Cp437StringToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) out += Cp437ToUtf8(c);
  return out;
}

int DecodeUtf8(std::string_view bytes, char32_t& cp) {
  if (bytes.empty()) return 0;
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // overlong forms
    if (lead == 0xED) hi = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // overlong forms
    if (lead == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return -1;  // a continuation byte, C0, C1 or F5..FF
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (i == bytes.size()) return 0;
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < lo || c > hi) return -1;
    cp = (cp << 6) | (c & 0x3F);
    lo = 0x80, hi = 0xBF;
  }
  return static_cast<int>(need) + 1;
}

int UnicodeToCp437(char32_t cp) {
  const auto& table = ReverseTable();
  const auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, std::uint8_t>{cp, 0});
  return it != table.end() && it->first == cp ? it->second : -1;
}

}  // namespace nv
