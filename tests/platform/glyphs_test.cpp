/*
 * Checks how the CP437 codes of the screens become bytes for terminals of different abilities.
 * ChooseCharset first turns the locale's codeset, the kind of terminal and the command line into a
 * charset and a codeset for letters; GlyphFor then takes that pair with a code and gives the bytes
 * to send and the character set the terminal must be in. Tables pin chosen cases, and a sweep over
 * every code holds the 8-bit charsets to general rules. The sweep leans on CodesetToUnicode, which
 * the last test pins to known letters.
 */
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/printable.h"

namespace nv {
namespace {

// The sweep over all codes runs through this list, so a codeset that is not entered here goes
// unchecked there.
constexpr Codeset kCodesets[] = {Codeset::Ascii, Codeset::Latin1, Codeset::Latin2, Codeset::Latin5, Codeset::Latin9};

// The choice from the locale's codeset, a CP437 terminal, and the command line.
TEST(GlyphsTest, TheLocaleTermAndCommandLineChooseTheCharset) {
  // An empty asked means that the command line names no charset. In these rows letters is other
  // than Ascii only together with Vt100, the one charset here that draws on the locale's 8-bit
  // letters.
  struct Case {
    const char* codeset;
    bool cp437Terminal;
    std::optional<Charset> asked;
    Charset charset;
    Codeset letters;
  };
  // A charset asked for wins over both locale and terminal, with one adjustment: Cp437 on a
  // terminal not known to speak it becomes Cp437NoC1. A codeset without a letter table, such as
  // KOI8-R, falls back to Vt100 with plain ASCII letters.
  const std::vector<Case> cases = {
      {"UTF-8", false, std::nullopt, Charset::Utf8, Codeset::Ascii},
      {"utf8", false, std::nullopt, Charset::Utf8, Codeset::Ascii},
      {"ANSI_X3.4-1968", false, std::nullopt, Charset::Vt100, Codeset::Ascii},  // LANG=C
      {"", false, std::nullopt, Charset::Vt100, Codeset::Ascii},
      {"ISO-8859-1", false, std::nullopt, Charset::Vt100, Codeset::Latin1},
      {"ISO-8859-15", false, std::nullopt, Charset::Vt100, Codeset::Latin9},
      {"ISO-8859-2", false, std::nullopt, Charset::Vt100, Codeset::Latin2},
      {"ISO-8859-9", false, std::nullopt, Charset::Vt100, Codeset::Latin5},
      {"KOI8-R", false, std::nullopt, Charset::Vt100, Codeset::Ascii},
      {"EUC-JP", false, std::nullopt, Charset::Vt100, Codeset::Ascii},
      // A CP437 terminal gets CP437 whatever the locale.
      {"UTF-8", true, std::nullopt, Charset::Cp437, Codeset::Ascii},
      {"ISO-8859-1", true, std::nullopt, Charset::Cp437, Codeset::Ascii},
      // By hand.
      {"UTF-8", false, Charset::Cp437, Charset::Cp437NoC1, Codeset::Ascii},
      {"UTF-8", true, Charset::Cp437, Charset::Cp437, Codeset::Ascii},
      {"ISO-8859-1", true, Charset::Utf8, Charset::Utf8, Codeset::Ascii},
      {"UTF-8", false, Charset::Vt100, Charset::Vt100, Codeset::Ascii},
      {"ISO-8859-15", false, Charset::Vt100, Charset::Vt100, Codeset::Latin9},
      {"ISO-8859-15", false, Charset::Ascii, Charset::Ascii, Codeset::Ascii},
      {"UTF-8", true, Charset::Ascii, Charset::Ascii, Codeset::Ascii},
  };
  for (const Case& c : cases) {
    const CharsetChoice choice = ChooseCharset(c.codeset, c.cp437Terminal, c.asked);
    // The charset is an enum class, which has no text form of its own, so a failure shows its
    // number; it is read only when one was asked for.
    SCOPED_TRACE(std::string(c.codeset) + (c.cp437Terminal ? " on a CP437 terminal" : "") +
                 (c.asked ? " asked " + std::to_string(static_cast<int>(*c.asked)) : ""));
    EXPECT_EQ(choice.charset, c.charset);
    EXPECT_EQ(choice.letters, c.letters);
  }
}

TEST(GlyphsTest, NamesOfCodesetsLocalesAndCharsets) {
  struct CodesetCase {
    const char* name;
    Codeset codeset;
  };
  // The whole number in the name has to count: a match on the leading "ISO-8859-1" alone would
  // take ISO-8859-15 and ISO-8859-16 for Latin1. Names without a table give Ascii rather than an
  // error.
  for (const CodesetCase& c : {CodesetCase{"ISO-8859-1", Codeset::Latin1}, CodesetCase{"iso88591", Codeset::Latin1},
                               CodesetCase{"ISO8859-1", Codeset::Latin1}, CodesetCase{"latin1", Codeset::Latin1},
                               CodesetCase{"ISO-8859-15", Codeset::Latin9}, CodesetCase{"ISO_8859-2", Codeset::Latin2},
                               CodesetCase{"ISO-8859-9", Codeset::Latin5}, CodesetCase{"ISO-8859-5", Codeset::Ascii},
                               CodesetCase{"ISO-8859-16", Codeset::Ascii}, CodesetCase{"UTF-8", Codeset::Ascii}}) {
    EXPECT_EQ(CodesetFromName(c.name), c.codeset) << c.name;
  }
  struct LocaleCase {
    const char* locale;
    const char* codeset;
  };
  // The codeset is what stands between the dot and any "@", spelled as in the locale: "C.utf8"
  // gives "utf8", not "UTF-8". Without a dot it is empty, even where a modifier follows, as in
  // "de_DE@euro".
  for (const LocaleCase& c : {LocaleCase{"de_DE.ISO-8859-1", "ISO-8859-1"}, LocaleCase{"de_DE.ISO-8859-15@euro", "ISO-8859-15"},
                              LocaleCase{"en_US.UTF-8", "UTF-8"}, LocaleCase{"C.utf8", "utf8"}, LocaleCase{"C", ""},
                              LocaleCase{"POSIX", ""}, LocaleCase{"de_DE@euro", ""}}) {
    EXPECT_EQ(CodesetOfLocaleName(c.locale), c.codeset) << c.locale;
  }
  for (const char* name : {"UTF-8", "utf8", "UTF8", "utf_8"}) EXPECT_TRUE(IsUtf8Name(name)) << name;
  // The 8 is required: neither "utf" nor UTF-16 may pass for UTF-8.
  for (const char* name : {"UTF-16", "ISO-8859-1", "", "utf"}) EXPECT_FALSE(IsUtf8Name(name)) << name;
  EXPECT_EQ(CharsetFromName("utf8"), Charset::Utf8);
  EXPECT_EQ(CharsetFromName("cp437"), Charset::Cp437);
  EXPECT_EQ(CharsetFromName("vt100"), Charset::Vt100);
  EXPECT_EQ(CharsetFromName("ASCII"), Charset::Ascii);
  // A codeset's name is no charset: CodesetFromName knows "latin1", but here it gives nothing, as
  // an empty name does.
  EXPECT_EQ(CharsetFromName("latin1"), std::nullopt);
  EXPECT_EQ(CharsetFromName(""), std::nullopt);
}

// What the screens draw with: the frames, the hatching, letters and signs.
TEST(GlyphsTest, LinesShadesAndLettersInEachCharset) {
  // ch is the CP437 code to draw, bytes what is sent for it, and shift the set the terminal must
  // be in for those bytes; Either means that no switch is needed.
  struct Case {
    std::uint8_t ch;
    Charset charset;
    Codeset letters;
    std::string bytes;
    Shift shift;
  };
  // For Vt100 the rows show an order of preference: the codeset's own letter, then a sign of the
  // VT100 set, then a plain ASCII likeness. F8h, the degree sign, is B0h as text under Latin1, but
  // "f" in the line set under Ascii. ABh, one half, is BDh under Latin1 and only "%" under Latin9.
  // In Cp437NoC1, 9Bh becomes "c" because terminals may take bytes 80h to 9Fh as control codes.
  const std::vector<Case> cases = {
      // The VT100 set: double lines as single ones, every shade the checkerboard.
      {0xCD, Charset::Vt100, Codeset::Ascii, "q", Shift::Lines},
      {0xBA, Charset::Vt100, Codeset::Latin1, "x", Shift::Lines},
      {0xC9, Charset::Vt100, Codeset::Ascii, "l", Shift::Lines},
      {0xBB, Charset::Vt100, Codeset::Ascii, "k", Shift::Lines},
      {0xC8, Charset::Vt100, Codeset::Ascii, "m", Shift::Lines},
      {0xBC, Charset::Vt100, Codeset::Ascii, "j", Shift::Lines},
      {0xCB, Charset::Vt100, Codeset::Ascii, "w", Shift::Lines},
      {0xC5, Charset::Vt100, Codeset::Ascii, "n", Shift::Lines},
      {0xB0, Charset::Vt100, Codeset::Ascii, "a", Shift::Lines},
      {0xB2, Charset::Vt100, Codeset::Latin9, "a", Shift::Lines},
      // Text in the terminal's own set; the blank in either.
      {'q', Charset::Vt100, Codeset::Ascii, "q", Shift::Text},
      {'A', Charset::Vt100, Codeset::Ascii, "A", Shift::Text},
      {' ', Charset::Vt100, Codeset::Ascii, " ", Shift::Either},
      {0x00, Charset::Vt100, Codeset::Ascii, " ", Shift::Either},
      // Letters from the codeset, else without their accents.
      {0x82, Charset::Vt100, Codeset::Latin1, "\xE9", Shift::Text},   // e acute
      {0x82, Charset::Vt100, Codeset::Latin2, "\xE9", Shift::Text},
      {0x82, Charset::Vt100, Codeset::Ascii, "e", Shift::Text},
      {0x8A, Charset::Vt100, Codeset::Latin1, "\xE8", Shift::Text},   // e grave
      {0x8A, Charset::Vt100, Codeset::Latin2, "e", Shift::Text},      // not in Latin-2
      {0xE1, Charset::Vt100, Codeset::Latin2, "\xDF", Shift::Text},   // sharp s
      {0xAB, Charset::Vt100, Codeset::Latin1, "\xBD", Shift::Text},   // one half
      {0xAB, Charset::Vt100, Codeset::Latin9, "%", Shift::Text},      // BDh is oe there
      {0xFF, Charset::Vt100, Codeset::Latin1, "\xA0", Shift::Text},   // no-break space
      {0x15, Charset::Vt100, Codeset::Latin1, "\xA7", Shift::Text},   // the section sign of 15h
      // Signs of the VT100 set where the codeset lacks them.
      {0xF8, Charset::Vt100, Codeset::Latin1, "\xB0", Shift::Text},   // degree, a Latin-1 letter
      {0xF8, Charset::Vt100, Codeset::Ascii, "f", Shift::Lines},
      {0xF3, Charset::Vt100, Codeset::Latin1, "y", Shift::Lines},     // less or equal
      {0x9C, Charset::Vt100, Codeset::Latin2, "}", Shift::Lines},     // pound
      {0x04, Charset::Vt100, Codeset::Ascii, "`", Shift::Lines},      // diamond
      // Control codes by their stand-ins, in the charset's own terms.
      {0x1B, Charset::Vt100, Codeset::Ascii, "<", Shift::Text},
      {0x12, Charset::Vt100, Codeset::Ascii, "x", Shift::Lines},      // up-down arrow as a bar
      {0x7F, Charset::Vt100, Codeset::Ascii, "^", Shift::Text},
      // ASCII alone.
      {0xCD, Charset::Ascii, Codeset::Ascii, "=", Shift::Either},
      {0xC4, Charset::Ascii, Codeset::Ascii, "-", Shift::Either},
      {0xBA, Charset::Ascii, Codeset::Ascii, "|", Shift::Either},
      {0xC9, Charset::Ascii, Codeset::Ascii, "+", Shift::Either},
      {0xB0, Charset::Ascii, Codeset::Ascii, ":", Shift::Either},
      {0xDB, Charset::Ascii, Codeset::Ascii, "#", Shift::Either},
      {0x82, Charset::Ascii, Codeset::Latin1, "e", Shift::Either},
      {0x01, Charset::Ascii, Codeset::Ascii, "o", Shift::Either},
      {0x12, Charset::Ascii, Codeset::Ascii, "|", Shift::Either},
      // The others as before.
      {0xCD, Charset::Utf8, Codeset::Ascii, "\xE2\x95\x90", Shift::Either},
      {0xCD, Charset::Cp437, Codeset::Ascii, "\xCD", Shift::Either},
      {0x9B, Charset::Cp437NoC1, Codeset::Ascii, "c", Shift::Either},
  };
  for (const Case& c : cases) {
    const Glyph& g = GlyphFor(c.ch, c.charset, c.letters);
    SCOPED_TRACE("CP437 " + HexByte(c.ch) + " in charset " + std::to_string(static_cast<int>(c.charset)) +
                 ", codeset " + std::to_string(static_cast<int>(c.letters)));
    EXPECT_EQ(g.bytes(), c.bytes);
    // The bytes alone do not settle what is seen: CDh and the letter q both send "q", the first as
    // a line in the line set, the second as text.
    EXPECT_EQ(g.shift, c.shift);
  }
}

// Every code in every 8-bit charset: one printable byte, never a control
// byte nor one of 80h to 9Fh; a byte above 7Eh is the same letter in the
// codeset, sent in the terminal's own set.
TEST(GlyphsTest, EveryCodeIsOnePrintableByteOfItsCodeset) {
  for (Codeset letters : kCodesets) {
    // Only the charsets that send one byte per glyph belong here; in UTF-8 a glyph can take three,
    // as CDh does.
    for (Charset charset : {Charset::Vt100, Charset::Ascii}) {
      // An int counter can reach 256 and end the loop; an 8-bit one would wrap from 255 to 0 and
      // run forever.
      for (int ch = 0; ch < 256; ++ch) {
        const Glyph& g = GlyphFor(static_cast<std::uint8_t>(ch), charset, letters);
        SCOPED_TRACE("CP437 " + HexByte(ch) + " in charset " + std::to_string(static_cast<int>(charset)) +
                     ", codeset " + std::to_string(static_cast<int>(letters)));
        // This has to stop the test on failure, since the first byte is read next.
        ASSERT_EQ(g.bytes().size(), 1u);
        // Where char is signed, E9h would read as -23 and fall out of the range checks below.
        const auto b = static_cast<unsigned char>(g.bytes()[0]);
        EXPECT_TRUE(b >= 0x20 && b != 0x7F) << HexByte(b);
        EXPECT_FALSE(b >= 0x80 && b < 0xA0) << HexByte(b);
        // With ASCII alone the letters codeset must make no difference, so these two checks hold
        // for each of the five.
        if (charset == Charset::Ascii) {
          EXPECT_LT(b, 0x7F);
          EXPECT_EQ(g.shift, Shift::Either);
        } else if (b >= 0xA0) {
          // Both ways must lead to the same character: 82h under Latin1 is sent as E9h, and each
          // of them maps to U+00E9.
          EXPECT_EQ(CodesetToUnicode(letters, b), Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
          EXPECT_EQ(g.shift, Shift::Text);
        } else if (g.shift == Shift::Lines) {
          EXPECT_TRUE(b >= 0x5F && b <= 0x7E) << "the VT100 set replaces 5Fh to 7Eh only: " << HexByte(b);
        } else if (b == ' ') {
          // A blank looks the same in both sets, so it must not ask for a switch, whether it comes
          // from 20h or from 00h.
          EXPECT_EQ(g.shift, Shift::Either);
        }
        if (ch > 0x20 && ch < 0x7F) {
          EXPECT_EQ(b, ch) << "ASCII is itself";
        }
      }
    }
  }
}

// The codesets' upper halves, against the letters they are known by.
TEST(GlyphsTest, CodesetsMapTheirUpperHalves) {
  struct Case {
    Codeset codeset;
    std::uint8_t byte;
    char32_t cp;
  };
  // The rows favor bytes that tell the codesets apart: A4h is the currency sign in Latin1 but the
  // euro sign in Latin9. A byte outside the codeset, such as E9h in Ascii, gives U+FFFD.
  for (const Case& c : {Case{Codeset::Latin1, 0xE9, U'é'}, Case{Codeset::Latin1, 0xA4, U'¤'},
                        Case{Codeset::Latin9, 0xA4, U'€'}, Case{Codeset::Latin9, 0xBD, U'œ'},
                        Case{Codeset::Latin9, 0xE9, U'é'}, Case{Codeset::Latin2, 0xA1, U'Ą'},
                        Case{Codeset::Latin2, 0xE8, U'č'}, Case{Codeset::Latin2, 0xFF, U'˙'},
                        Case{Codeset::Latin5, 0xDD, U'İ'}, Case{Codeset::Latin5, 0xFC, U'ü'},
                        Case{Codeset::Ascii, 0x41, U'A'}, Case{Codeset::Ascii, 0xE9, U'\uFFFD'}}) {
    EXPECT_EQ(CodesetToUnicode(c.codeset, c.byte), c.cp) << HexByte(c.byte);
  }
}

}  // namespace
}  // namespace nv
