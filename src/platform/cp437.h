// Code page 437: the character set of the PC text screen, every one of its 256
// codes mapped to the Unicode glyph it shows (the control codes included, as the
// screen shows them: 01h is a smiling face, 1Bh an arrow).
#pragma once

#include <cstdint>
#include <string>

namespace nv {

// The Unicode code point of a CP437 character.
char32_t Cp437ToUnicode(std::uint8_t ch);

// The UTF-8 bytes of a CP437 character's glyph.
const std::string& Cp437ToUtf8(std::uint8_t ch);

// A string of CP437 bytes as UTF-8 text.
std::string Cp437StringToUtf8(const std::string& text);

}  // namespace nv
