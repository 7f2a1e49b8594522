/*
 * Draws pages of 25 rows by 80 columns through a ScreenWriter and judges the byte strings it
 * returns. Most tests pair a writer with a TerminalModel that plays the terminal: Begin comes
 * first, then each Update, and the model is fed their bytes in that order before Shows compares it
 * with the page. The writer sends differences from what it drew last, so a string left out or fed
 * twice would put the two out of step. One table fixes exact bytes, random series check the
 * picture, and a pair of writers is compared byte for byte. The last two tests need no writer and
 * check the choice of cursor look and terminal profile.
 */
#include "platform/screen_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/printable.h"
#include "support/terminal_model.h"

namespace nv {

// Turns the writer's shortcuts off: every row scanned cell by cell, every
// order of drawing worked out afresh.
struct ScreenWriterTestAccess {
  // Called on a fresh writer, before Begin, so that none of its output is made with the shortcuts
  // on.
  static void WithoutShortcuts(ScreenWriter& writer) { writer.shortcuts_ = false; }
};

namespace {

using test::TerminalModel;
using Page = TextScreen::Page;

// Profiles are filled by position: charset, colours, cursor style, then extendedMoves, eraseChars,
// repeat and letters; fields left out keep their defaults. kXterm is the defaults alone, which the
// expected bytes below show as UTF-8, 16 colours and erasing, without REP.
constexpr TerminalProfile kXterm{};
constexpr TerminalProfile kLinux{Charset::Utf8, ColourDepth::Eight, CursorStyle::LinuxConsole, true, true};
constexpr TerminalProfile kRaw{Charset::Cp437, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true};
constexpr TerminalProfile kRawNoC1{Charset::Cp437NoC1, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true};
// Neither extended moves nor erasing nor a cursor style, so the writer has the fewest sequences to
// choose from.
constexpr TerminalProfile kBbs{Charset::Cp437, ColourDepth::Eight, CursorStyle::None, false, false};
constexpr TerminalProfile kScreen{Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, false};
constexpr TerminalProfile kXtermRep{Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, true};
// Latin1 letters let a CP437 letter outside ASCII go out as one byte: 82h is expected as E9h in
// the table below. kVt100Rep leaves the letters at their default.
constexpr TerminalProfile kVt100{Charset::Vt100, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false,
                                 Codeset::Latin1};
constexpr TerminalProfile kVt100Rep{Charset::Vt100, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, true};
constexpr TerminalProfile kVt100Eight{Charset::Vt100, ColourDepth::Eight, CursorStyle::None, false, false};
constexpr TerminalProfile kAscii{Charset::Ascii, ColourDepth::Eight, CursorStyle::None, false, false, true};

// Repeats a whole string, which std::string(n, c) cannot do for a glyph of several UTF-8 bytes.
std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The model has to read bytes by the same charset and letters the writer sends them in, or Shows
// would compare different characters. A size above 25 by 80 gives a terminal larger than the page.
TerminalModel ModelFor(const TerminalProfile& profile, int rows = 25, int cols = 80) {
  return TerminalModel(profile.charset, rows, cols, profile.letters);
}

// An underline look, as CursorShapesMapToLooks checks. The first paint of each table case uses it,
// so a case that keeps it expects no cursor sequence.
constexpr CursorShape kOverwrite{6, 7};

// The attribute holds the foreground in its low four bits and the background in its high four: 1Fh
// is bright white on blue, and the default 07h is light grey on black.
Page BlankPage(std::uint8_t attr = 0x07) {
  Page page;
  page.fill(Cell{' ', attr});
  return page;
}

// CP437 text at a position, all in one attribute.
struct Change {
  // Counted from 1, as in the terminal's own position sequences.
  int row, col;
  std::string text;
  std::uint8_t attr;
};

// Changes are laid down in order, so a later one covers an earlier one where they overlap. Text is
// not cut at column 80 but runs on into the next row, and it has to end by row 25, column 80,
// since no bound is checked.
void Apply(Page& page, const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      // Row 2, column 1 is cell 80, and row 25, column 80 is cell 1999. The cast to an unsigned
      // byte keeps codes from 80h up intact where char is signed.
      page[(c.row - 1) * 80 + (c.col - 1) + static_cast<int>(i)] =
          Cell{static_cast<std::uint8_t>(c.text[i]), c.attr};
    }
  }
}

// One update after a first full paint of a base screen: the bytes it sends.
struct UpdateCase {
  const char* name;
  TerminalProfile profile;
  std::vector<Change> base;  // on a blank 07 screen, cursor at baseRow, baseCol
  // Where the cursor stands when the measured update begins, and so where its relative moves start
  // from.
  int baseRow, baseCol;
  std::vector<Change> changes;
  int row, col;  // the cursor afterwards
  // Adds bytes where its look differs from that of kOverwrite, which the first paint has set.
  CursorShape shape;
  int bells;
  // The complete output of the second update; an empty string means that nothing may be sent.
  std::string expected;
};

// The cases lie on either side of the points where one way of drawing becomes shorter. A gap of
// two cells is written as two blanks, since a move takes four bytes; a gap of 18 takes the five
// bytes of ESC [18C. Five letters 'a' go out as they are, because 'a' and ESC [4b are five bytes
// too, while six become 'a' and ESC [5b, five bytes for six. Literals are split where a hex escape
// is followed by a letter that is also a hex digit, as in "\x0f" "a", which would otherwise be
// read as one escape.
const std::vector<UpdateCase> kUpdates = {
    {"nothing changed", kXterm, {}, 1, 1, {}, 1, 1, kOverwrite, 0, ""},
    {"a character typed where the cursor stands", kXterm, {}, 1, 1, {{1, 1, "A", 0x07}}, 1, 2, kOverwrite, 0, "A"},
    {"a cell far away, and back", kXterm, {}, 1, 1, {{5, 10, "A", 0x07}}, 1, 1, kOverwrite, 0,
     "\x1b[5;10HA\x1b[H"},
    {"colours change only where the attribute does", kXterm, {}, 1, 1,
     {{3, 1, "XY", 0x1F}, {3, 3, "Z", 0x07}}, 3, 4, kOverwrite, 0, "\n\n\x1b[97;44mXY\x1b[37;40mZ"},
    {"a short gap is written over", kXterm, {}, 1, 1, {{2, 1, "a", 0x07}, {2, 4, "b", 0x07}}, 2, 5, kOverwrite,
     0, "\na  b"},
    {"a long gap is stepped over", kXterm, {}, 1, 1, {{2, 1, "a", 0x07}, {2, 20, "b", 0x07}}, 2, 21, kOverwrite,
     0, "\na\x1b[18Cb"},
    {"down a row and back a column", kXterm, {}, 1, 1, {{2, 1, "a", 0x07}, {3, 1, "b", 0x07}}, 3, 2, kOverwrite,
     0, "\na\n\bb"},
    {"the cursor alone moves over two cells", kXterm, {}, 1, 1, {}, 1, 3, kOverwrite, 0, "  "},
    {"the cursor alone moves further", kXterm, {}, 1, 1, {}, 1, 7, kOverwrite, 0, "\x1b[6C"},
    {"the cursor goes up", kXterm, {}, 12, 40, {}, 11, 40, kOverwrite, 0, "\x1bM"},
    {"a stretch of blanks is erased", kXterm, {}, 1, 1, {{4, 11, std::string(30, ' '), 0x10}}, 1, 1, kOverwrite,
     0, "\x1b[4;11H\x1b[44m\x1b[30X\x1b[H"},
    {"without erasing, blanks are written", kScreen, {}, 1, 1, {{4, 11, std::string(30, ' '), 0x10}}, 4, 41,
     kOverwrite, 0, "\x1b[4;11H\x1b[44m" + std::string(30, ' ')},
    {"a bar moves down a menu", kXterm,
     {{12, 33, " LogPath            ", 0x4F}, {13, 33, " DupPath            ", 0x0F}}, 12, 53,
     {{12, 33, " LogPath            ", 0x0F}, {13, 33, " DupPath            ", 0x4F}}, 13, 53, kOverwrite, 0,
     "\x1b[20D \x1b[97mLogPath\x1b[12X\n\x1b[8D\x1b[41m DupPath\x1b[12X\x1b[12C"},
    {"a bar moves up a menu: the cursor's row last", kXterm,
     {{12, 33, " LogPath            ", 0x0F}, {13, 33, " DupPath            ", 0x4F}}, 13, 53,
     {{12, 33, " LogPath            ", 0x4F}, {13, 33, " DupPath            ", 0x0F}}, 12, 53, kOverwrite, 0,
     "\x1b[20D \x1b[97mDupPath\x1b[12X\x1bM\x1b[8D\x1b[41m LogPath\x1b[12X\x1b[12C"},
    {"a character in its background colour is a blank", kXterm, {{2, 1, "\xB0\xB0\xB0", 0x07}}, 1, 1,
     {{2, 1, "\xB0\xB0\xB0", 0x00}}, 2, 4, kOverwrite, 0, "\n   "},
    {"a bright background on 16 colours", kXterm, {}, 1, 1, {{1, 1, "T", 0xF0}}, 1, 2, kOverwrite, 0,
     "\x1b[30;107mT"},
    {"a bright background on 8 colours is blink", kLinux, {}, 1, 1, {{1, 1, "T", 0xF0}}, 1, 2, kOverwrite, 0,
     "\x1b[30;5;47mT"},
    {"a bright foreground on 8 colours is bold, and back", kLinux, {}, 1, 1,
     {{1, 1, "Y", 0x0E}, {1, 2, "n", 0x07}}, 1, 3, kOverwrite, 0, "\x1b[1;33mY\x1b[22;37mn"},
    {"a blank needs its background only", kXterm, {{1, 1, "x", 0x0E}}, 1, 2, {{1, 2, " ", 0x00}}, 1, 3,
     kOverwrite, 0, " "},
    {"CP437 glyphs as UTF-8", kXterm, {}, 1, 1, {{1, 1, "\xB0\xCD\x01\x1B", 0x07}}, 1, 5, kOverwrite, 0,
     "\xE2\x96\x91\xE2\x95\x90\xE2\x98\xBA\xE2\x86\x90"},
    {"raw CP437, control codes by stand-ins", kRaw, {}, 1, 1, {{1, 1, "\xB0\x1B\x07\x7F\xFF", 0x07}}, 1, 6,
     kOverwrite, 0, "\xB0<\xF9^\xFF"},
    {"raw CP437 on a CP437 terminal: 80h to 9Fh are letters", kRaw, {}, 1, 1, {{1, 1, "\x80\x9B\x9F", 0x07}},
     1, 4, kOverwrite, 0, "\x80\x9B\x9F"},
    {"raw CP437 elsewhere: 80h to 9Fh by stand-ins", kRawNoC1, {}, 1, 1,
     {{1, 1, "\x80\x81\x9B\x9F\xA0\x1B", 0x07}}, 1, 7, kOverwrite, 0, "Cucf\xA0<"},
    {"the bell rings first", kXterm, {}, 1, 1, {{1, 1, "A", 0x07}}, 1, 2, kOverwrite, 1, "\aA"},
    {"many rings in one update are one bell", kXterm, {}, 1, 1, {}, 1, 1, kOverwrite, 10000, "\a"},
    {"the insert cursor is a block", kXterm, {}, 1, 1, {}, 1, 1, CursorShape{4, 7}, 0, "\x1b[1 q"},
    {"the monochrome insert cursor is a block", kXterm, {}, 1, 1, {}, 1, 1, CursorShape{9, 12}, 0, "\x1b[1 q"},
    {"the redraw shape stays an underline", kXterm, {}, 1, 1, {}, 1, 1, CursorShape{11, 12}, 0, ""},
    {"the console's insert cursor", kLinux, {}, 1, 1, {}, 1, 1, CursorShape{4, 7}, 0, "\x1b[?4c"},
    {"no cursor look without the sequence", kBbs, {}, 1, 1, {}, 1, 1, CursorShape{4, 7}, 0, ""},
    {"a hidden cursor", kXterm, {}, 1, 1, {}, 1, 1, CursorShape{0x20, 0}, 0, "\x1b[?25l"},
    // Where the terminal repeats.
    {"a row of hatching is one glyph and REP", kXtermRep, {}, 1, 1, {{3, 1, std::string(80, '\xB0'), 0x07}}, 3, 1,
     kOverwrite, 0, "\n\n\xE2\x96\x91\x1b[79b\r"},
    {"no REP where the characters are as short", kXtermRep, {}, 1, 1, {{1, 1, "aaaaa", 0x07}}, 1, 6, kOverwrite, 0,
     "aaaaa"},
    {"REP where it is shorter", kXtermRep, {}, 1, 1, {{1, 1, "aaaaaa", 0x07}}, 1, 7, kOverwrite, 0, "a\x1b[5b"},
    {"blanks repeated rather than erased and stepped over", kXtermRep, {}, 1, 1,
     {{4, 11, std::string(30, ' '), 0x10}, {4, 41, "X", 0x1F}}, 4, 42, kOverwrite, 0,
     "\x1b[4;11H\x1b[44m \x1b[29b\x1b[97mX"},
    {"no REP across a change of colour", kXtermRep, {}, 1, 1, {{1, 1, "\xB0\xB0\xB0", 0x07}, {1, 4, "\xB0\xB0\xB0", 0x0F}},
     1, 7, kOverwrite, 0, "\xE2\x96\x91\x1b[2b\x1b[97m\xE2\x96\x91\x1b[2b"},
    {"no REP where the terminal does not repeat", kXterm, {}, 1, 1, {{1, 1, std::string(10, '\xB0'), 0x07}}, 1, 11,
     kOverwrite, 0, Times("\xE2\x96\x91", 10)},
    // The VT100 line-drawing set.
    {"lines shifted out, text shifted in", kVt100, {}, 1, 1, {{1, 1, "\xCD\xCD\xCD", 0x04}, {1, 4, "a\x82", 0x07}}, 1, 6,
     kOverwrite, 0, "\x1b[31m\x0eqqq\x1b[37m\x0f" "a\xE9"},
    {"a blank between lines keeps the shift", kVt100, {}, 1, 1, {{1, 1, "\xCD \xCD", 0x04}}, 1, 4, kOverwrite, 0,
     "\x1b[31m\x0eq q"},
    {"a row of lines repeated, text shifted in at the cursor", kVt100Rep, {}, 1, 1, {{2, 1, std::string(80, '\xCD'), 0x04}},
     2, 80, kOverwrite, 0, "\n\x1b[31m\x0eq\x1b[79b\x1b[80G\x0f"},
    {"SGR 0 keeps the line-drawing shift", kVt100Eight, {}, 1, 1, {{1, 1, "\xCD", 0xCE}, {1, 2, "\xCD", 0x07}}, 1, 3,
     kOverwrite, 0, "\x1b[1;33;5;41m\x0eq\x1b[0;37;40mq\x0f"},
    {"ASCII: stand-ins, no shift", kAscii, {}, 1, 1, {{1, 1, "\xC9\xCD\xBB\xB0\x82", 0x07}}, 1, 6, kOverwrite, 0,
     "+=+:e"},
};

// Each case makes two updates with one writer. Exact bytes are asked of the second, and the model
// must then show the page as well, so an expected string that is short but draws the wrong picture
// fails too.
TEST(ScreenWriterTest, UpdatesSendTheFewestBytes) {
  for (const UpdateCase& c : kUpdates) {
    SCOPED_TRACE(c.name);
    ScreenWriter writer(c.profile);
    TerminalModel model = ModelFor(c.profile);
    model.Feed(writer.Begin());
    Page page = BlankPage();
    Apply(page, c.base);
    // This paint brings writer and model to the base screen. Its bytes are fed but not compared.
    model.Feed(writer.Update(page, c.baseRow, c.baseCol, kOverwrite));
    Apply(page, c.changes);
    const std::string bytes = writer.Update(page, c.row, c.col, c.shape, c.bells);
    // Both sides go through Printable so that a failure shows escape sequences as readable text.
    EXPECT_EQ(Printable(bytes), Printable(c.expected));
    model.Feed(bytes);
    EXPECT_TRUE(model.Shows(page, c.profile.colours, c.row, c.col));
  }
}

// Bounds the size of a full paint by the size of its characters, leaving a small share for colours
// and moves. Shows makes sure that the saving does not cost a cell.
TEST(ScreenWriterTest, TheFirstScreenIsWholeAndCompact) {
  // The title screen: double lines on rows 2 and 24, hatching between, a title on it.
  Page page = BlankPage(0x00);
  // The order of these calls matters: the hatching goes down before the titles, which then replace
  // the cells they cover.
  Apply(page, {{2, 1, std::string(80, '\xCD'), 0x04}, {24, 1, std::string(80, '\xCD'), 0x04}});
  for (int row = 3; row <= 23; ++row) Apply(page, {{row, 1, std::string(80, '\xB0'), 0x07}});
  Apply(page, {{1, 20, " Configure ", 0x4F}, {1, 40, " N", 0x0E}, {1, 42, "orva ", 0x03},
               {15, 30, " Norva Manager 3.00 ", 0xF0}});

  // The plain cost of the page in UTF-8. Of the 2000 cells, 160 are lines and 1660 hatching, at
  // three bytes each, and the other 180 take one byte, so 5640 bytes in all. With the twentieth
  // allowed below, the limit is 5922.
  std::size_t content = 0;
  for (const Cell& cell : page) content += Cp437ToUtf8(cell.ch).size();

  for (TerminalProfile profile : {kXterm, kLinux, kRaw, kBbs, kScreen, kXtermRep, kVt100, kVt100Rep, kAscii}) {
    ScreenWriter writer(profile);
    TerminalModel model = ModelFor(profile);
    model.Feed(writer.Begin());
    const std::string bytes = writer.Update(page, 1, 1, kOverwrite);
    model.Feed(bytes);
    EXPECT_TRUE(model.Shows(page, profile.colours, 1, 1));
    // A search with rfind from position 0 can match nowhere but at the start, so this tests a
    // prefix. The reset stands before the clear because many terminals erase in the current
    // background colour.
    EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[2J", 0), 0u) << "a first screen starts on a cleared terminal";
    if (profile.charset == Charset::Utf8) {
      EXPECT_LE(bytes.size(), content + content / 20) << Printable(bytes);
    } else {
      // Outside UTF-8 each cell costs one byte, so the bound is 2000 plus a tenth: 2200 bytes.
      EXPECT_LE(bytes.size(), 2000u + 2000u / 10) << Printable(bytes);
    }
  }
}

// In the VT100 set a letter and a line glyph may be the same byte ('q' and
// the single line are both q): cells that differ only in their shift are not
// one run, and neither is repeated for the other.
TEST(ScreenWriterTest, ALetterIsNeverTakenForTheLineOfItsByte) {
  // The letter stands before, after and between lines, so the shift has to change in both
  // directions. The last row makes both runs long enough for REP to pay: if its 80 equal bytes
  // were taken for one run, half the row would show the wrong glyph.
  const std::vector<std::string> rows = {"q\xC4\xC4", "\xC4\xC4q", "qq\xC4q\xC4\xC4", "x\xB3x", "\xB3xx",
                                         std::string(40, 'q') + std::string(40, '\xC4')};
  for (TerminalProfile profile : {kVt100, kVt100Rep, kVt100Eight}) {
    for (const std::string& row : rows) {
      SCOPED_TRACE(Printable(row) + (profile.repeat ? " with REP" : ""));
      Page page = BlankPage(0x07);
      Apply(page, {{3, 1, row, 0x07}});
      ScreenWriter writer(profile);
      TerminalModel model = ModelFor(profile);
      model.Feed(writer.Begin());
      model.Feed(writer.Update(page, 1, 1, kOverwrite));
      EXPECT_TRUE(model.Shows(page, profile.colours, 1, 1));
      // And once more over a screen already drawn with the other glyph.
      Page swapped = page;
      // Each letter and the line of its byte change places.
      const std::map<std::uint8_t, std::uint8_t> other = {{'q', 0xC4}, {0xC4, 'q'}, {'x', 0xB3}, {0xB3, 'x'}};
      // Each cell is looked up once, so a 'q' that became a line is not turned back. Blanks are
      // not in the map and stay.
      for (Cell& cell : swapped) {
        if (const auto it = other.find(cell.ch); it != other.end()) cell.ch = it->second;
      }
      // The changed cells have the same byte and attribute as before and differ in their shift
      // alone. A comparison by byte would find nothing to send and leave the old glyphs standing.
      model.Feed(writer.Update(swapped, 1, 1, kOverwrite));
      EXPECT_TRUE(model.Shows(swapped, profile.colours, 1, 1));
    }
  }
}

// Checks the raw bytes as well as the picture. Each byte below 20h must be one the writer uses for
// its own moves, shifts and sequences, and the number of ESC bytes must equal the number of
// sequences the model has read, so a screen code 1Bh sent as it is would be noticed.
TEST(ScreenWriterTest, NoScreenByteIsEverSentAsAControlByte) {
  // Every CP437 code in every attribute, twice over: after a change of
  // glyph and attribute, everything changes once more.
  Page page;
  // The attribute i / 7 runs up to 285 and wraps at 256, so all 256 values occur. A code comes
  // back every 256 cells, about 36 attributes further on, and so meets seven different ones.
  for (int i = 0; i < 2000; ++i) page[i] = Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i / 7)};
  Page second = page;
  // 255 minus a code is never the code itself, so each cell gets a new glyph. The XOR with 88h
  // flips the bright bit of foreground and background, turning 07h into 8Fh.
  for (Cell& cell : second) cell = Cell{static_cast<std::uint8_t>(255 - cell.ch), static_cast<std::uint8_t>(cell.attr ^ 0x88)};

  for (TerminalProfile profile : {kXterm, kLinux, kRaw, kRawNoC1, kBbs, kXtermRep, kVt100, kVt100Rep, kAscii}) {
    ScreenWriter writer(profile);
    TerminalModel model = ModelFor(profile);
    model.Feed(writer.Begin());
    // Vt100 is included although its letters may go above 9Fh: the flag rules out 80h to 9Fh, and
    // the stricter limit of 7Fh is tested for Ascii alone.
    const bool sevenBit = profile.charset == Charset::Vt100 || profile.charset == Charset::Ascii;
    for (const Page* p : {&page, &second}) {
      const std::string bytes = writer.Update(*p, 25, 80, kOverwrite);
      int escapes = 0;
      // Taken as unsigned, or bytes from 80h up would be negative where char is signed and would
      // fail the comparison with 20h.
      for (unsigned char b : bytes) {
        if (b == 0x1B) ++escapes;
        const bool shift = (b == 0x0E || b == 0x0F) && profile.charset == Charset::Vt100;
        // CR, LF and BS are the short cursor moves. BEL is not in the list because these updates
        // ask for no bell.
        const bool ownControl = b == 0x1B || b == '\r' || b == '\n' || b == '\b' || shift;
        ASSERT_TRUE(b >= 0x20 || ownControl) << "control byte " << int(b);
        // DEL lies above 20h and so passes the test before this one, yet it is no character on a
        // terminal either.
        ASSERT_NE(b, 0x7F);
        // UTF-8 continuation bytes lie in 80h..BFh; raw CP437 off a CP437
        // terminal and the 8-bit codesets send no C1 byte, ASCII nothing above 7Fh.
        if (profile.charset == Charset::Cp437NoC1 || sevenBit) {
          ASSERT_FALSE(b >= 0x80 && b <= 0x9F) << "C1 byte " << int(b);
        }
        if (profile.charset == Charset::Ascii) {
          ASSERT_LT(b, 0x80);
        }
      }
      const int before = model.Sequences();
      model.Feed(bytes);
      EXPECT_EQ(model.Sequences() - before, escapes) << "every escape byte starts a sequence of the writer's own";
      EXPECT_TRUE(model.Shows(*p, profile.colours, 25, 80));
      if (!profile.repeat) {
        EXPECT_EQ(model.Repeats(), 0);
      }
      // The second page goes to a new, empty model after another Begin. The writer may not count
      // on anything it drew earlier, or cells would be missing when Shows looks at the whole page.
      model = ModelFor(profile);
      model.Feed(writer.Begin());
    }
  }
}

// Draws 300 random changes one upon the other, so an error in what the writer remembers has many
// later steps in which to show. A failed step ends the test, since the ones after it would start
// from a wrong screen.
TEST(ScreenWriterTest, AnySeriesOfScreensIsDrawnExactly) {
  struct Setting {
    TerminalProfile profile;
    int rows, cols;
  };
  // The larger sizes matter at the right edge. With 80 columns and autowrap off the cursor stays
  // in column 80 after a glyph is written there, while on 81 or 100 columns it moves on to column
  // 81.
  for (const Setting& s : {Setting{kXterm, 25, 80}, Setting{kXterm, 30, 100}, Setting{kLinux, 25, 80},
                           Setting{kRaw, 25, 80}, Setting{kBbs, 25, 81}, Setting{kScreen, 25, 80},
                           Setting{kXtermRep, 25, 80}, Setting{kXtermRep, 30, 100}, Setting{kVt100, 25, 80},
                           Setting{kVt100Rep, 25, 81}, Setting{kAscii, 25, 80}}) {
    // A fixed seed, set anew for each setting, so that a failing step comes back when the test
    // runs again.
    std::mt19937 rng(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ScreenWriter writer(s.profile);
    TerminalModel model = ModelFor(s.profile, s.rows, s.cols);
    model.Feed(writer.Begin());
    Page page = BlankPage();
    // Split after C9h because 'A' and 'b' are hex digits and would be read into the escape.
    const std::string glyphs = " \xB0\xB1\xCD\xBA\xC9" "AbC1:\\" "\x82\x9C\xAB";
    for (int step = 0; step < 300; ++step) {
      // Boxes, text runs and single cells, as the screens draw them.
      const int kind = pick(0, 2);
      // Kind 0 is a box from top to bottom, kind 1 a stretch of one row, kind 2 a single cell. As
      // the corner is drawn first and the far side from there on, a change is never empty and
      // never leaves the page.
      const int top = pick(1, 25), left = pick(1, 80);
      const int bottom = kind == 0 ? pick(top, 25) : top;
      const int right = kind == 2 ? left : pick(left, 80);
      const auto attr = static_cast<std::uint8_t>(pick(0, 255));
      for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
          // The glyph is drawn anew for each cell while the attribute holds for the whole change,
          // so colours form runs even where characters do not.
          page[(r - 1) * 80 + (c - 1)] =
              Cell{static_cast<std::uint8_t>(glyphs[pick(0, static_cast<int>(glyphs.size()) - 1)]), attr};
        }
      }
      const int row = pick(1, 25), col = pick(1, 80);
      // Steps 0, 50, 100 and so on ring the bell, to see that it does not disturb the drawing sent
      // with it.
      model.Feed(writer.Update(page, row, col, kOverwrite, step % 50 == 0 ? 1 : 0));
      ASSERT_TRUE(model.Shows(page, s.profile.colours, row, col))
          << "step " << step << " on " << s.cols << " x " << s.rows;
    }
  }
}

// The shortcuts (rows measured once into runs of alike cells, a full
// redraw without a search for what differs, runs drawn alike shared between
// the orders tried) send exactly the bytes the writer sends without them:
// for every terminal profile, over random screens drawn afresh, changed in
// part and retargeted.
TEST(ScreenWriterTest, ShortcutsChangeNoByte) {
  // Seven pairs of charset and letters, since Vt100 is tried with three codesets and the four
  // others with one each, times two colour depths and eight sets of flags: 112 profiles.
  std::vector<TerminalProfile> profiles;
  for (Charset charset : {Charset::Utf8, Charset::Cp437, Charset::Cp437NoC1, Charset::Vt100, Charset::Ascii}) {
    for (Codeset letters : {Codeset::Ascii, Codeset::Latin1, Codeset::Latin2}) {
      if (charset != Charset::Vt100 && letters != Codeset::Ascii) continue;
      for (ColourDepth colours : {ColourDepth::Sixteen, ColourDepth::Eight}) {
        // Each bit switches one ability, so all combinations occur: 5, for example, is
        // extendedMoves and repeat without eraseChars.
        for (int flags = 0; flags < 8; ++flags) {
          TerminalProfile p;
          p.charset = charset;
          p.letters = letters;
          p.colours = colours;
          p.extendedMoves = (flags & 1) != 0;
          p.eraseChars = (flags & 2) != 0;
          p.repeat = (flags & 4) != 0;
          profiles.push_back(p);
        }
      }
    }
  }
  // Blanks of both kinds, shades, single and double lines (drawn alike in
  // the VT100 set), letters, a letter drawn as a line in the VT100 set (q),
  // control codes and C1 letters.
  const std::string glyphs = std::string(" \0\xB0\xB1\xB2\xC4\xCD\xB3\xBA", 9) + "aqQ1\x82\xE3\x1B\x9B\xFF\xDB\x04\x7F";
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const TerminalProfile& profile = profiles[i];
    SCOPED_TRACE("profile " + std::to_string(i));
    // Seeded by the profile's index, so each profile has its own series, the same on each run.
    std::mt19937 rng(static_cast<unsigned>(i));
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Both writers get the same calls with the same arguments throughout, since their output
    // depends on what they did before. Equal bytes show that they agree; that the picture is right
    // is checked by the tests that feed a model.
    ScreenWriter fast(profile), thorough(profile);
    ScreenWriterTestAccess::WithoutShortcuts(thorough);
    ASSERT_EQ(Printable(fast.Begin()), Printable(thorough.Begin()));
    Page page = BlankPage();
    for (int step = 0; step < 16; ++step) {
      // A few cells of each kind in a few attributes, so that runs of
      // alike cells form; some attributes hide their character.
      std::vector<Cell> palette;
      for (int k = 0; k < 6; ++k) {
        // One time in four the attribute is 11h times 0 to 15, which gives both halves the same
        // colour: 33h is cyan on cyan, and its character cannot be seen.
        palette.push_back(Cell{static_cast<std::uint8_t>(glyphs[pick(0, static_cast<int>(glyphs.size()) - 1)]),
                               static_cast<std::uint8_t>(pick(0, 3) == 0 ? 0x11 * pick(0, 15) : pick(0, 255))});
      }
      // Kind 0 refills the page with runs, kind 1 picks each cell by itself, and kinds 2 to 4
      // change stretches of the page left by the step before. Partial changes are thus the most
      // frequent.
      const int kind = pick(0, 4);
      if (kind == 0) {
        for (int at = 0; at < 2000;) {
          const Cell cell = palette[pick(0, 5)];
          // Half of the runs have at most 4 cells, the others up to 60. They pass over row ends,
          // and the test against 2000 stops the last one at the end of the page.
          for (int n = pick(1, pick(0, 1) ? 4 : 60); n > 0 && at < 2000; --n) page[at++] = cell;
        }
      } else if (kind == 1) {
        for (Cell& cell : page) cell = palette[pick(0, 5)];
      } else {
        for (int n = pick(1, 20); n > 0; --n) {
          const Cell cell = palette[pick(0, 5)];
          // Starts anywhere and covers up to 30 cells, cut off at the end of the page. Stretches
          // of one step may overlap, and then the later one stands.
          for (int at = pick(0, 1999), len = pick(1, 30); len > 0 && at < 2000; --len) page[at++] = cell;
        }
      }
      // About one step in six makes both writers forget the screen, which leads them into a full
      // redraw in the middle of a series.
      if (pick(0, 5) == 0) {
        fast.Invalidate();
        thorough.Invalidate();
      }
      // About one step in eight moves both writers to another profile. Later steps go on with that
      // one, so the profile named in the trace is the one the series began with.
      if (pick(0, 7) == 0) {
        const int last = static_cast<int>(profiles.size()) - 1;
        const TerminalProfile other = profiles[static_cast<std::size_t>(pick(0, last))];
        ASSERT_EQ(Printable(fast.Retarget(other)), Printable(thorough.Retarget(other)));
      }
      const int row = pick(1, 25), col = pick(1, 80);
      const std::string bytes = fast.Update(page, row, col, kOverwrite);
      ASSERT_EQ(Printable(bytes), Printable(thorough.Update(page, row, col, kOverwrite))) << "step " << step;
    }
  }
}

TEST(ScreenWriterTest, AfterInvalidateEverythingIsDrawnAgain) {
  ScreenWriter writer(kXterm);
  TerminalModel model;
  model.Feed(writer.Begin());
  Page page = BlankPage(0x1E);
  Apply(page, {{10, 10, "kept", 0x4F}});
  model.Feed(writer.Update(page, 1, 1, kOverwrite));
  // Goes to the model behind the writer's back: text on row 5, and a blue background left switched
  // on that the writer does not know of.
  model.Feed("\x1b[5;5Hsomething else wrote here\x1b[44m");
  // The page has not changed since the last update, so without this call the next one would find
  // nothing to send and the foreign text would stay.
  writer.Invalidate();
  const std::string bytes = writer.Update(page, 1, 1, kOverwrite);
  model.Feed(bytes);
  EXPECT_TRUE(model.Shows(page, ColourDepth::Sixteen, 1, 1));
}

// Changes as much of the terminal's state as it can (hidden cursor, another cursor look, colours,
// the line-drawing shift) and then checks that End undoes each of them.
TEST(ScreenWriterTest, BeginAndEndGiveTheTerminalBack) {
  Page lines = BlankPage();
  Apply(lines, {{2, 1, std::string(80, '\xCD'), 0x04}});
  // The last profile is there for its keypadApplication, which is set inside tmux, so that
  // switching the keypad mode on and off is tested as well.
  for (TerminalProfile profile : {kXterm, kLinux, kVt100, kVt100Rep, ProfileForTerm("tmux-256color", true)}) {
    ScreenWriter writer(profile);
    TerminalModel model = ModelFor(profile);
    model.Feed(writer.Begin());
    EXPECT_TRUE(model.AlternateScreen());
    EXPECT_FALSE(model.Autowrap());
    EXPECT_TRUE(model.CursorKeysApplication());
    EXPECT_EQ(model.KeypadApplication(), profile.keypadApplication);
    EXPECT_EQ(model.LinesAsG1(), profile.charset == Charset::Vt100);
    // Hides the cursor first, to see that the update after it makes the cursor visible again along
    // with its new look.
    model.Feed(writer.Update(BlankPage(), 1, 1, CursorShape{0x20, 0}));
    EXPECT_FALSE(model.CursorVisible());
    // Lines last, the line-drawing set still shifted out where the writer uses it.
    model.Feed(writer.Update(lines, 2, 80, CursorShape{4, 7}));
    if (profile.charset == Charset::Vt100) {
      EXPECT_EQ(writer.EndBytes().rfind("\x0f", 0), 0u) << "SI first, for the signal handler too";
      // An update may already have shifted back in at its end, as the table of updates shows. This
      // shifts the model out again, so that the SI sent by End has something to undo.
      model.Feed("\x0e");
    }
    model.Feed(writer.End());
    EXPECT_FALSE(model.AlternateScreen());
    EXPECT_TRUE(model.Autowrap());
    EXPECT_FALSE(model.CursorKeysApplication());
    EXPECT_FALSE(model.KeypadApplication());
    EXPECT_TRUE(model.CursorVisible());
    EXPECT_FALSE(model.ShiftedOut()) << "the terminal's own characters are back";
    EXPECT_EQ(model.At(1, 1).bg, -1) << "colours are the terminal's own again";
    // Style 0 hands the look back to the terminal's own setting. The other branch is reached by
    // kLinux, whose cursor is set by the console's own sequence.
    if (profile.cursorStyle == CursorStyle::Decscusr) {
      EXPECT_EQ(model.CursorStyle(), 0);
    } else {
      EXPECT_EQ(model.ConsoleCursor(), 0);
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(model.Errors().empty()) << model.Errors().front();
  }
}

// The cases show the rule: the last two lines of the cell, 6-7 or 11-12, are an underline, and a
// taller shape such as 4-7 is a block. The cursor is hidden if bit 20h of the start is set, even
// with lines that would otherwise show (26h-7), or if the start lies below the end (7-6).
TEST(ScreenWriterTest, CursorShapesMapToLooks) {
  struct ShapeCase {
    CursorShape shape;
    CursorLook look;
  };
  for (const ShapeCase& c : {ShapeCase{{6, 7}, CursorLook::Underline}, ShapeCase{{11, 12}, CursorLook::Underline},
                             ShapeCase{{4, 7}, CursorLook::Block}, ShapeCase{{9, 12}, CursorLook::Block},
                             ShapeCase{{0, 7}, CursorLook::Block}, ShapeCase{{0x20, 0}, CursorLook::Hidden},
                             ShapeCase{{0x26, 7}, CursorLook::Hidden}, ShapeCase{{7, 6}, CursorLook::Hidden}}) {
    EXPECT_EQ(LookOfShape(c.shape), c.look) << c.shape.start << "-" << c.shape.end;
  }
}

TEST(ScreenWriterTest, TermNamesChooseTheProfile) {
  struct TermCase {
    const char* term;
    Charset charset;
    ColourDepth colours;
    CursorStyle cursor;
    bool extendedMoves;
    // The defaults from here on keep the table short: a row that stops after extendedMoves expects
    // erasing, stands outside tmux and expects no REP.
    bool eraseChars = true;
    bool insideTmux = false;
    bool askRepeat = false;  // REP is left to the terminal's answer
  };
  // Several rows differ in one point to pin down the lookup. Capitals do not matter (XTerm-direct,
  // ANSI-BBS), a longer name can change the result (linux-16color has 16 colours where linux has
  // 8), and the same name expects REP outside tmux but not inside.
  const std::vector<TermCase> cases = {
      {"xterm-256color", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"xterm", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"XTerm-direct", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"xterm-256color", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, true, false},
      {"st-256color", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"vte-256color", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"mlterm", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"xterm-kitty", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"rxvt-unicode-256color", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"tmux-256color", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"tmux-256color", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, true, false},
      {"alacritty", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"screen", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, false},
      {"screen.xterm-256color", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, false},
      {"screen-256color", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, true},
      {"putty", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::Decscusr, true, true, false, true},
      {"linux", Charset::Utf8, ColourDepth::Eight, CursorStyle::LinuxConsole, true},
      {"linux-16color", Charset::Utf8, ColourDepth::Sixteen, CursorStyle::LinuxConsole, true},
      {"vt100", Charset::Utf8, ColourDepth::Eight, CursorStyle::None, false, false},
      {"vt220", Charset::Utf8, ColourDepth::Eight, CursorStyle::None, true},
      {"ansi", Charset::Cp437, ColourDepth::Eight, CursorStyle::None, false, false},
      {"ANSI-BBS", Charset::Cp437, ColourDepth::Eight, CursorStyle::None, false, false},
      {"pcansi-25", Charset::Cp437, ColourDepth::Eight, CursorStyle::None, false, false},
      {"scoansi", Charset::Cp437, ColourDepth::Eight, CursorStyle::None, false, false},
      {"syncterm", Charset::Cp437, ColourDepth::Eight, CursorStyle::None, false, false},
      // Names no profile knows get the plain ANSI profile, without CP437.
      {"ansi-generic", Charset::Utf8, ColourDepth::Eight, CursorStyle::None, false, false},
      {"vt52", Charset::Utf8, ColourDepth::Eight, CursorStyle::None, false, false},
      {"", Charset::Utf8, ColourDepth::Eight, CursorStyle::None, false, false},
  };
  for (const TermCase& c : cases) {
    const TerminalProfile p = ProfileForTerm(c.term, c.insideTmux);
    EXPECT_EQ(p.eraseChars, c.eraseChars) << c.term;
    EXPECT_EQ(p.charset, c.charset) << c.term;
    EXPECT_EQ(p.colours, c.colours) << c.term;
    EXPECT_EQ(p.cursorStyle, c.cursor) << c.term;
    EXPECT_EQ(p.extendedMoves, c.extendedMoves) << c.term;
    EXPECT_EQ(p.repeat, c.askRepeat) << c.term << (c.insideTmux ? " inside tmux" : "");
    // The keypad's Enter is a line feed in numeric mode inside tmux; in
    // alacritty it is one in either mode, and there a line feed is Enter.
    EXPECT_EQ(p.keypadApplication, c.insideTmux) << c.term;
    // Made a std::string so that the text is compared; two char pointers would be compared by
    // address.
    EXPECT_EQ(p.lineFeedIsEnter, std::string(c.term) == "alacritty") << c.term;
  }
}

}  // namespace
}  // namespace nv
