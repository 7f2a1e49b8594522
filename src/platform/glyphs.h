// How a CP437 character reaches the terminal: the character sets the screen
// can be sent in, the 8-bit codesets whose letters are known, and the bytes of
// every one of the 256 codes in each. No glyph is ever a control byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nv {

enum class Charset {
  Utf8,   // the Unicode glyphs of CP437, as UTF-8
  Cp437,  // raw CP437 bytes (the ANSI terminals of the BBS world); control codes get a stand-in
  // Raw CP437 bytes for a terminal not known to be a CP437 one: 80h to 9Fh,
  // letters in CP437 but 8-bit control codes to other 8-bit terminals, are
  // sent as unaccented stand-ins too.
  Cp437NoC1,
  // For 8-bit terminals: box lines and hatching through the VT100
  // line-drawing set (designated G1 and shifted out with SO), the letters the
  // locale's codeset has in that codeset, ASCII stand-ins for the rest.
  Vt100,
  // Printable ASCII only: + - = | for the lines, : and # for the shades,
  // unaccented letters; no shift and no byte above 7Eh.
  Ascii,
};

// The 8-bit codesets whose letters the Vt100 charset sends (their upper
// halves, A0h to FFh; 80h to 9Fh are never sent). Ascii: none of them.
enum class Codeset {
  Ascii,
  Latin1,  // ISO-8859-1, Western Europe
  Latin2,  // ISO-8859-2, Central Europe
  Latin5,  // ISO-8859-9, Turkish
  Latin9,  // ISO-8859-15, Western Europe with the euro sign
};

// A locale's codeset name, as nl_langinfo(CODESET) gives it ("ISO-8859-15",
// also "iso885915", "ISO8859-1", "latin1"): the codeset, Ascii where it is
// none of those above.
Codeset CodesetFromName(std::string_view name);
// The codeset part of a locale's name: "ISO-8859-1" of "de_DE.ISO-8859-1@euro";
// empty where the name has none ("C", "POSIX", "de_DE").
std::string CodesetOfLocaleName(std::string_view locale);
// "UTF-8" in any of its spellings ("utf8", "UTF8").
bool IsUtf8Name(std::string_view name);

// The Unicode code point of a byte of the codeset's upper half (A0h..FFh).
char32_t CodesetToUnicode(Codeset codeset, std::uint8_t byte);

// The shift a glyph is sent in, for the Vt100 charset: the blank shows the
// same in both; text needs the terminal's own set (SI), lines the
// line-drawing set (SO). Every other charset sends Either.
enum class Shift : std::uint8_t { Either, Text, Lines };

// The bytes are held in the glyph itself (a CP437 glyph is at most three
// bytes of UTF-8), so that every table is a constant the compiler makes.
struct Glyph {
  std::array<char, 4> data{};
  std::uint8_t size = 0;
  Shift shift = Shift::Either;
  constexpr std::string_view bytes() const { return {data.data(), size}; }
};

// How each CP437 code is sent in a charset (letters: the codeset of Vt100).
// The tables are constants: asking for one computes nothing.
using GlyphTable = std::array<Glyph, 256>;
const GlyphTable& GlyphsFor(Charset charset, Codeset letters = Codeset::Ascii);
inline const Glyph& GlyphFor(std::uint8_t ch, Charset charset, Codeset letters = Codeset::Ascii) {
  return GlyphsFor(charset, letters)[ch];
}

// What the screen is sent in: the charset asked for on the command line; else
// raw CP437 for a terminal known to be a CP437 one; else UTF-8 where the
// locale's codeset is UTF-8; else the VT100 line-drawing set with the
// codeset's letters. Raw CP437 asked for where the terminal is not known to
// be a CP437 one keeps 80h to 9Fh away (Cp437NoC1); vt100 takes the letters
// of the locale's codeset, and ascii none.
struct CharsetChoice {
  Charset charset = Charset::Utf8;
  Codeset letters = Codeset::Ascii;
};
CharsetChoice ChooseCharset(std::string_view codeset, bool cp437Terminal, std::optional<Charset> asked);

// CP437 text (a value of the control file) as a terminal of this charset
// shows it, for a person to read: every character the charset sends as that
// very character as it is, every other one (a stand-in would hide which it
// is) and every control code as \xHH. Nothing of it can act on the terminal.
std::string ShownOnTerminal(std::string_view cp437, CharsetChoice where);

// The name of a charset on the command line (utf8, cp437, vt100, ascii), and back.
std::optional<Charset> CharsetFromName(std::string_view name);

}  // namespace nv
