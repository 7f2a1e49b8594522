#include "platform/glyphs.h"

#include <array>

#include "platform/cp437.h"
#include "platform/printable.h"

namespace nv {
namespace {

// ---- Stand-ins ------------------------------------------------------------

// Stand-ins for the CP437 codes that are control bytes when sent raw: a
// printable CP437 character that looks as much like the glyph as one can.
constexpr std::array<std::uint8_t, 32> kRawStandIn = {
    ' ',  'o',  'o',  '*',  '*',  '*',  '*',  0xF9,  // blank, faces, suits, bullet
    0xDB, 'o',  0xDB, 'o',  'o',  '*',  '*',  '*',   // inverse bullet, circles, signs, notes, sun
    '>',  '<',  0xB3, '!',  'P',  'S',  0xDC, 0xB3,  // triangles, arrows, pilcrow, section, bar
    '^',  'v',  '>',  '<',  0xC0, '-',  '^',  'v',   // arrows, right angle, triangles
};

// ASCII stand-ins for 80h to FFh: letters without their accents, lines as
// + - = |, shades as : and #, the Greek and the signs by what they look like.
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"  // 80h: accented letters, cent, pound, yen, peseta, florin
    "aiounNao?--%%!<>"                  // A0h: accented letters, ordinals, signs, quotes
    "::#|++++++|+++++"                  // B0h: shades, lines
    "++++-++++++++=++"                  // C0h: lines
    "+++++++++++#_###"                  // D0h: lines, blocks
    "aBGpSsutFOOd8fen"                  // E0h: Greek, infinity, intersection
    "=+><()/~o..vn2o ";                 // F0h: signs, degree, dots, root, square, no-break space
static_assert(sizeof kAsciiHigh == 129);

// ---- The VT100 line-drawing set -------------------------------------------

// CP437 lines and shades and the VT100 characters that draw them: the double
// lines as single ones, every shade as the checkerboard.
struct LineGlyph {
  std::uint8_t cp437;
  char vt100;
};
constexpr LineGlyph kLines[] = {
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},                               // shades
    {0xB3, 'x'}, {0xBA, 'x'}, {0xC4, 'q'}, {0xCD, 'q'},                  // lines
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},                  // top left
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'},                  // top right
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD4, 'm'}, {0xD3, 'm'},                  // bottom left
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'},                  // bottom right
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},                  // tee to the right
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},                  // tee to the left
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},                  // tee down
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},                  // tee up
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xD7, 'n'},                  // crossings
};
// Signs the set also has, used where the locale's codeset lacks them.
constexpr LineGlyph kLineSigns[] = {
    {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'},  // degree, plus-minus, <=, >=, pi
    {0x9C, '}'}, {0xFA, '~'}, {0xF9, '~'}, {0x04, '`'},               // pound, dots, diamond
};

constexpr int LineChar(std::uint8_t ch, const LineGlyph* table, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (table[i].cp437 == ch) return static_cast<unsigned char>(table[i].vt100);
  }
  return -1;
}

// ---- 8-bit codesets ---------------------------------------------------------

// ISO-8859-2's upper half, A0h to FFh.
constexpr std::array<char16_t, 96> kLatin2 = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Where ISO-8859-15 and ISO-8859-9 differ from ISO-8859-1.
struct Difference {
  std::uint8_t byte;
  char16_t cp;
};
constexpr Difference kLatin9[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                                  {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};
constexpr Difference kLatin5[] = {{0xD0, 0x011E}, {0xDD, 0x0130}, {0xDE, 0x015E},
                                  {0xF0, 0x011F}, {0xFD, 0x0131}, {0xFE, 0x015F}};

template <std::size_t N>
constexpr char32_t Differing(const Difference (&table)[N], std::uint8_t byte) {
  for (const Difference& d : table) {
    if (d.byte == byte) return d.cp;
  }
  return byte;
}

// Lower-case ASCII without '-', '_' and blanks: "ISO-8859-1" is "iso88591".
std::string Folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

constexpr char32_t UnicodeOfByte(Codeset codeset, std::uint8_t byte) {
  if (byte < 0xA0) return byte;
  switch (codeset) {
    case Codeset::Ascii: return U'\uFFFD';
    case Codeset::Latin1: return byte;
    case Codeset::Latin2: return kLatin2[byte - 0xA0];
    case Codeset::Latin5: return Differing(kLatin5, byte);
    case Codeset::Latin9: return Differing(kLatin9, byte);
  }
  return U'\uFFFD';
}

// A codeset's upper half (A0h..FFh) as code points, looked up once per table.
using UpperHalf = std::array<char32_t, 96>;
constexpr UpperHalf UpperHalfOf(Codeset codeset) {
  UpperHalf half{};
  for (int b = 0xA0; b <= 0xFF; ++b) half[b - 0xA0] = UnicodeOfByte(codeset, static_cast<std::uint8_t>(b));
  return half;
}

// The codeset's byte for a code point, or -1.
constexpr int CodesetByte(Codeset codeset, const UpperHalf& half, char32_t cp) {
  if (codeset == Codeset::Ascii || cp < 0xA0) return -1;
  for (int b = 0xA0; b <= 0xFF; ++b) {
    if (half[b - 0xA0] == cp) return b;
  }
  return -1;
}

// ---- The tables -----------------------------------------------------------

// Every table below is a constant: the compiler makes it, and the program
// only reads the one its terminal needs.
using Table = GlyphTable;

constexpr Glyph Single(int byte, Shift shift) {
  Glyph g;
  g.data[0] = static_cast<char>(byte);
  g.size = 1;
  g.shift = shift;
  return g;
}

constexpr Table RawTable(bool c1StandIns) {
  Table t{};
  for (int i = 0; i < 256; ++i) {
    int b = i;
    if (i < 32) b = kRawStandIn[i];
    if (i == 0x7F) b = '^';  // the house
    if (c1StandIns && i >= 0x80 && i <= 0x9F) b = static_cast<unsigned char>(kAsciiHigh[i - 0x80]);
    t[i] = Single(b, Shift::Either);
  }
  return t;
}

// The ASCII and Vt100 tables: codes 20h to 7Eh are themselves, the others
// what the charset has for them; a control code takes the glyph of its
// stand-in.
constexpr Table SevenBitTable(bool lines, Codeset letters) {
  const UpperHalf half = UpperHalfOf(letters);
  Table t{};
  auto fill = [&](int i) {
    const std::uint8_t ch = static_cast<std::uint8_t>(i);
    if (i == 0x00 || i == 0x20) return Single(' ', Shift::Either);
    if (i < 0x7F && i > 0x20) return Single(i, lines ? Shift::Text : Shift::Either);
    if (lines) {
      if (const int v = LineChar(ch, kLines, std::size(kLines)); v >= 0) return Single(v, Shift::Lines);
      if (const int b = CodesetByte(letters, half, Cp437ToUnicode(ch)); b >= 0) return Single(b, Shift::Text);
      if (const int v = LineChar(ch, kLineSigns, std::size(kLineSigns)); v >= 0) return Single(v, Shift::Lines);
    }
    const int b = i == 0x7F ? '^' : i < 0x20 ? -1 : kAsciiHigh[i - 0x80];
    if (b < 0) return Glyph{};  // a control code: filled from its stand-in below
    return Single(b, b == ' ' || !lines ? Shift::Either : Shift::Text);
  };
  for (int i = 0x20; i < 256; ++i) t[i] = fill(i);
  for (int i = 0; i < 0x20; ++i) {
    t[i] = fill(i);
    if (t[i].size == 0) t[i] = t[kRawStandIn[i]];
  }
  return t;
}

constexpr Table Utf8Table() {
  Table t{};
  for (int i = 0; i < 256; ++i) {
    char bytes[4] = {};
    const std::size_t size = EncodeUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(i)), bytes);
    for (std::size_t k = 0; k < size; ++k) t[i].data[k] = bytes[k];
    t[i].size = static_cast<std::uint8_t>(size);
  }
  return t;
}

constexpr Table kUtf8 = Utf8Table();
constexpr Table kRawWithC1 = RawTable(false);
constexpr Table kRawWithoutC1 = RawTable(true);
constexpr Table kAscii = SevenBitTable(false, Codeset::Ascii);
constexpr Table kVt100Ascii = SevenBitTable(true, Codeset::Ascii);
constexpr Table kVt100Latin1 = SevenBitTable(true, Codeset::Latin1);
constexpr Table kVt100Latin2 = SevenBitTable(true, Codeset::Latin2);
constexpr Table kVt100Latin5 = SevenBitTable(true, Codeset::Latin5);
constexpr Table kVt100Latin9 = SevenBitTable(true, Codeset::Latin9);

}  // namespace

const GlyphTable& GlyphsFor(Charset charset, Codeset letters) {
  switch (charset) {
    case Charset::Utf8: return kUtf8;
    case Charset::Cp437: return kRawWithC1;
    case Charset::Cp437NoC1: return kRawWithoutC1;
    case Charset::Ascii: return kAscii;
    case Charset::Vt100: break;
  }
  switch (letters) {
    case Codeset::Ascii: break;
    case Codeset::Latin1: return kVt100Latin1;
    case Codeset::Latin2: return kVt100Latin2;
    case Codeset::Latin5: return kVt100Latin5;
    case Codeset::Latin9: return kVt100Latin9;
  }
  return kVt100Ascii;
}

Codeset CodesetFromName(std::string_view name) {
  const std::string n = Folded(name);
  if (n == "iso88591" || n == "latin1") return Codeset::Latin1;
  if (n == "iso88592" || n == "latin2") return Codeset::Latin2;
  if (n == "iso88599" || n == "latin5") return Codeset::Latin5;
  if (n == "iso885915" || n == "latin9") return Codeset::Latin9;
  return Codeset::Ascii;
}

std::string CodesetOfLocaleName(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return "";
  const std::string_view rest = locale.substr(dot + 1);
  return std::string(rest.substr(0, rest.find('@')));
}

bool IsUtf8Name(std::string_view name) { return Folded(name) == "utf8"; }

char32_t CodesetToUnicode(Codeset codeset, std::uint8_t byte) { return UnicodeOfByte(codeset, byte); }

CharsetChoice ChooseCharset(std::string_view codeset, bool cp437Terminal, std::optional<Charset> asked) {
  const Codeset letters = CodesetFromName(codeset);
  if (asked) {
    switch (*asked) {
      case Charset::Cp437:
      case Charset::Cp437NoC1: return {cp437Terminal ? Charset::Cp437 : Charset::Cp437NoC1, Codeset::Ascii};
      case Charset::Vt100: return {Charset::Vt100, letters};
      case Charset::Utf8:
      case Charset::Ascii: return {*asked, Codeset::Ascii};
    }
  }
  if (cp437Terminal) return {Charset::Cp437, Codeset::Ascii};
  if (IsUtf8Name(codeset)) return {Charset::Utf8, Codeset::Ascii};
  return {Charset::Vt100, letters};
}

std::string ShownOnTerminal(std::string_view cp437, CharsetChoice where) {
  std::string out;
  for (const char c : cp437) {
    const auto ch = static_cast<std::uint8_t>(c);
    const Glyph& glyph = GlyphFor(ch, where.charset, where.letters);
    bool same = false;
    if (ch < 0x20 || ch == 0x7F) {
      same = false;
    } else if (ch < 0x80 || where.charset == Charset::Utf8) {
      same = true;
    } else if (where.charset == Charset::Cp437 || where.charset == Charset::Cp437NoC1) {
      same = glyph.bytes() == std::string_view(&c, 1);
    } else if (where.charset == Charset::Vt100) {
      // A letter of the locale's codeset, sent in the terminal's own set.
      same = glyph.shift != Shift::Lines && glyph.size == 1 && static_cast<std::uint8_t>(glyph.data[0]) >= 0xA0 &&
             CodesetToUnicode(where.letters, static_cast<std::uint8_t>(glyph.data[0])) == Cp437ToUnicode(ch);
    }
    if (same) {
      out += glyph.bytes();  // in UTF-8, the code's own glyph
    } else {
      out += "\\x" + HexByte(ch);
    }
  }
  return out;
}

std::optional<Charset> CharsetFromName(std::string_view name) {
  const std::string n = Folded(name);
  if (n == "utf8") return Charset::Utf8;
  if (n == "cp437") return Charset::Cp437;
  if (n == "vt100") return Charset::Vt100;
  if (n == "ascii") return Charset::Ascii;
  return std::nullopt;
}

}  // namespace nv
