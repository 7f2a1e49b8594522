// Code page 437: the character set of the PC text screen, every one of its 256
// codes mapped to the Unicode glyph it shows (the control codes included, as the
// screen shows them: 01h is a smiling face, 1Bh an arrow).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nv {

// The Unicode code point of a CP437 character.
char32_t Cp437ToUnicode(std::uint8_t ch);

// The UTF-8 bytes of a CP437 character's glyph.
const std::string& Cp437ToUtf8(std::uint8_t ch);

// A string of CP437 bytes as UTF-8 text.
std::string Cp437StringToUtf8(const std::string& text);

// The CP437 code whose glyph is the code point cp, or -1 when CP437 has none.
// U+0020 gives 20h (not 00h, which is also shown as a blank).
int UnicodeToCp437(char32_t cp);

// Appends the UTF-8 form of the code point cp to out.
void AppendUtf8(std::string& out, char32_t cp);

// The UTF-8 sequence at the start of bytes: its length when it is complete and
// valid (cp is set), 0 when bytes are too short to tell (a valid start that
// needs more bytes), -1 when they are no valid UTF-8 (overlong forms and
// surrogates included).
int DecodeUtf8(std::string_view bytes, char32_t& cp);

}  // namespace nv
