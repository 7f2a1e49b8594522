// The screen writer: brings a terminal up to date with page 0 of the text
// screen in the fewest bytes it can find. It keeps a copy of what the terminal
// shows and sends only the cells that differ, with relative cursor moves where
// they are shorter and colour codes only where the attribute changes. Pure
// code: cells in, bytes out.
//
// Every CP437 code is drawn as its glyph (platform/glyphs.h), so no byte of
// the screen ever reaches the terminal as a control byte: a file holding an
// escape byte cannot drive the terminal. (In raw CP437 for a terminal known
// to be CP437, 80h to 9Fh go out as they are: there they are letters.) Where
// the terminal repeats, a run of the same cell is the cell and REP.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/glyphs.h"
#include "platform/text_screen.h"

namespace nv {

enum class ColourDepth {
  Sixteen,  // 30-37/90-97 and 40-47/100-107
  Eight,    // 30-37/40-47; a bright foreground as bold, a bright background as blink
};

enum class CursorStyle {
  None,          // the terminal's cursor is left as it is
  Decscusr,      // CSI n SP q (xterm and its kin)
  LinuxConsole,  // CSI ? n c
};

// What the terminal understands, beyond cursor addressing and colours.
struct TerminalProfile {
  Charset charset = Charset::Utf8;
  ColourDepth colours = ColourDepth::Sixteen;
  CursorStyle cursorStyle = CursorStyle::Decscusr;
  // CHA and RI (column address, reverse index): every VT220-like terminal
  // has them; ANSI.SYS and its BBS descendants may not.
  bool extendedMoves = true;
  // ECH (erase characters) in the current background colour.
  bool eraseChars = true;
  // REP (CSI n b, repeat the character before) for every glyph the charset
  // sends, line-drawing ones included. In the profile of a TERM name: REP may
  // be there, and the terminal is asked (TERM alone never turns it on).
  bool repeat = false;
  // The letters above ASCII, for the Vt100 charset.
  Codeset letters = Codeset::Ascii;
  // The keypad in application mode (DECKPAM) while the program runs: only
  // inside tmux, which sends the keypad's Enter as a line feed (Ctrl-Enter)
  // in numeric mode. Elsewhere the keypad stays numeric, where Num Lock
  // rules it: in application mode the keypads of PuTTY, Windows Terminal and
  // the Linux console send their application codes whatever Num Lock says,
  // and PuTTY's Num Lock key sends what F1 sends.
  bool keypadApplication = false;
  // A line feed is Enter, not Ctrl-Enter: alacritty sends the keypad's Enter
  // as a line feed in either keypad mode, and Ctrl-Enter as a carriage
  // return, so there a line feed is the keypad's Enter (or Ctrl-J). A key of
  // the terminal's, for the key decoder; nothing of it is sent.
  bool lineFeedIsEnter = false;
  bool operator==(const TerminalProfile&) const = default;
};

// The profile for a TERM value: the Linux console and the ANSI terminals of
// the BBS world get 8 colours; the latter also raw CP437 and the plain set of
// moves. GNU screen erases in the default colours: TERM=screen erases nothing
// unless the program runs inside tmux (which does erase in the colour). REP
// is left to the terminal's answer wherever the name does not tell that it
// is absent: the Linux console, GNU screen, the VT100 and VT220 families, the
// BBS terminals, the other consoles and names not known, and inside tmux
// (which repeats ASCII only). A name not known at all gets the plain ANSI
// profile: 8 colours and no sequence beyond the common ones. Inside tmux and
// in alacritty the keypad is put in application mode.
TerminalProfile ProfileForTerm(std::string_view term, bool insideTmux = false);

// Whether a TERM value names a terminal the profiles know (anything else gets
// the plain ANSI profile).
bool IsKnownTerm(std::string_view term);

// Why no screen can be drawn under a TERM value (nullptr: TERM is not set),
// as a line for "nvman: ..."; empty when one can.
std::string TermProblem(const char* term);

// What the terminal answered before the first frame (terminal_probe.h);
// nullopt where it was not asked or gave no answer.
struct TerminalAnswers {
  std::optional<bool> decodesUtf8;  // é in UTF-8 took one cell (false: two)
  std::optional<bool> repeats;      // the hatch, sent in repeatsIn, was repeated by REP
  Charset repeatsIn = Charset::Utf8;
};

// What the environment tells of the terminal.
struct TerminalFacts {
  std::string term;           // TERM
  std::string codeset;        // the codeset of the locale's LC_CTYPE
  bool insideTmux = false;    // TMUX is set
  bool insideScreen = false;  // STY is set: inside GNU screen
  TerminalAnswers answers;
};

enum class RepeatChoice {
  Ask,     // REP where the terminal shows that it repeats
  Always,  // --rep
  Never,   // --no-rep
};

// What the command line asks.
struct TerminalChoices {
  std::optional<Charset> charset;  // --charset and its short forms
  RepeatChoice repeat = RepeatChoice::Ask;
};

// The profile of TERM with the charset of the locale (see ChooseCharset)
// unless the terminal answered otherwise: UTF-8 where it decodes UTF-8,
// whatever the locale; the VT100 set with ASCII letters where the locale says
// UTF-8 and the terminal does not decode it. mlterm draws the line-drawing set
// right only in Latin-1 and Latin-9: in any other 8-bit codeset it gets
// printable ASCII. REP after --rep; never after --no-rep; otherwise only where
// the profile leaves it to the terminal, never inside tmux or GNU screen, and
// only when the terminal repeated the hatch sent in this charset.
TerminalProfile ChooseProfile(const TerminalFacts& facts, const TerminalChoices& choices);

// How a PC cursor shape (start and end scan line) is shown.
enum class CursorLook { Hidden, Underline, Block };
CursorLook LookOfShape(CursorShape shape);

class ScreenWriter {
 public:
  using Page = TextScreen::Page;

  explicit ScreenWriter(TerminalProfile profile = {});

  const TerminalProfile& Profile() const { return profile_; }

  // Taking the terminal over: the alternate screen, autowrap off, the cursor
  // shown, the cursor keys (and where the profile says, the keypad) in
  // application mode; for the Vt100 charset the line-drawing set designated
  // as G1 (G0, the terminal's own set, stays as it is). The next Update
  // repaints everything.
  std::string Begin();
  // Giving it back: the terminal's own character set shifted in, colours,
  // cursor look, autowrap, the cursor keys, the keypad and the main screen as
  // they were. The next Update repaints everything.
  std::string End();
  // The bytes End would send now, without changing anything.
  std::string EndBytes() const;
  // What text written beside the writer (the size message) must be preceded
  // by to show as itself: SI where the line-drawing set may be shifted in.
  std::string PlainTextBytes() const;
  // Changes to another profile of the same terminal, once Begin has been sent
  // (the terminal's answers have changed the charset or REP): the bytes that
  // take the terminal from what Begin set up to what this profile's Begin
  // would have. The next Update repaints everything.
  std::string Retarget(const TerminalProfile& profile);
  // Forgets what the terminal shows (after a resize or a suspension, or when
  // something else has written to it): the next Update repaints everything.
  void Invalidate();

  // The bytes that bring the terminal from what it shows to page, with the
  // cursor at (row, col) in the given shape, after ringing the bell once when
  // bells is above 0: however many keys were refused since the last update,
  // one bell says it (a flood of refused keys must not become a flood of
  // bells on a slow line). Empty when nothing changed.
  std::string Update(const Page& page, int cursorRow, int cursorCol, CursorShape shape, int bells = 0);

 private:
  static constexpr int kRows = TextScreen::kRows;
  static constexpr int kCols = TextScreen::kCols;

  // The terminal's colour state and shift; -1 where it is not known.
  struct Pen {
    int fg = -1;     // 16 colours: 0..15; 8 colours: 0..7
    int bg = -1;
    int bold = -1;   // 8 colours only (0 with 16)
    int blink = -1;
    int shift = -1;  // Vt100 only: 0 the terminal's own set (SI), 1 line drawing (SO)
    bool operator==(const Pen&) const = default;
  };
  // The cursor; 0 where it is not known (the column after writing the last one).
  struct Pos {
    int row = 0;
    int col = 0;
    bool operator==(const Pos&) const = default;
  };

  // The page being drawn, with how far each cell's run of cells that look
  // like it goes along its row (measured for the rows drawn on).
  struct Frame {
    const Page& page;
    std::array<std::uint8_t, kRows * kCols> same;
  };
  struct MovePlan;
  // Room for a full screen in UTF-8 with a colour change every few cells.
  static constexpr std::size_t kDrawReserve = 8192;

  const Glyph& GlyphOf(const Cell& cell) const;
  // Whether the terminal shows the cell at index as cell.
  bool Shows(int index, const Cell& cell) const;
  // Whether cell is drawn as first is: the same bytes in the same colours.
  bool LooksLike(Cell cell, Cell first) const;
  void Measure(Frame& frame, int row) const;
  // The colours fg on bg from pen (which they change); fg -1: any
  // foreground will do. Where they are in force, nothing is sent.
  void Sgr(std::string& out, Pen& pen, int fg, int bg) const;
  bool InForce(const Pen& pen, int fg, int bg) const;
  // The shorter of the stepwise change and a reset followed by the colours.
  void ChangeColours(std::string& out, Pen& pen, int fg, int bg) const;
  // The colours and the shift a cell is written in, from pen (which they change).
  void Lead(std::string& out, Pen& pen, const Cell& cell) const;
  MovePlan PlanMove(Pos from, int row, int col) const;
  // The cells [col, col + n) that look like the one at col, n at most end - col.
  int SameCells(const Frame& frame, int row, int col, int end) const;
  // The same, found cell by cell (most: end - col).
  int ScanSameCells(const Frame& frame, int index, int most) const;
  // The bytes that write cells [from, to) of a row, starting with pen (which
  // they change): a run of the same cell as REP where that is shorter.
  void CellBytes(std::string& out, const Frame& frame, int row, int from, int to, Pen& pen) const;
  // Notes that a row was written up to column to: the cursor stands there.
  void Written(int row, int to);
  void GoTo(std::string& out, const Frame& frame, int row, int col, bool thenWrite);
  void WriteRun(std::string& out, const Frame& frame, int row, int start, int end, Pos next);
  struct Run {
    int row, start, end;  // columns [start, end) of a row that differ
    int id;               // its place in the order top to bottom
  };
  // A run as the first order drew it, the move to it included. Its bytes
  // depend only on the pen and the cursor it starts from and on where the
  // cursor goes next: another order that comes to it from the same pen and
  // cursor, towards the same next position, takes them over.
  struct Drawn {
    bool noted = false;
    Pen pen;
    Pos cursor;
    Pos next;
    std::size_t offset = 0, size = 0;  // of its bytes, in the first order's
    Pen penAfter;
    Pos cursorAfter;
  };
  // Draws the runs in the given order and puts the cursor in place; the
  // first order (first null) notes its runs in drawn, another takes them
  // over from the bytes of the first.
  std::string Draw(const Frame& frame, const std::vector<Run>& runs, int cursorRow, int cursorCol,
                   std::vector<Drawn>& drawn, const std::string* first);

  friend struct ScreenWriterTestAccess;

  TerminalProfile profile_;
  const GlyphTable* glyphs_;
  // What the terminal shows, where that is known: every cell of it or none
  // (an update draws every cell it does not know). Empty, it costs nothing
  // to make.
  std::optional<Page> shown_;
  // Off only in tests, which check that the shortcuts of a full redraw
  // change no byte: every row scanned, cell by cell, and every order of
  // drawing worked out afresh.
  bool shortcuts_ = true;
  bool cleared_ = false;  // the terminal was cleared since Invalidate
  Pen pen_;
  Pos cursor_;
  int look_ = -1;         // CursorLook shown, -1 unknown
  int visible_ = -1;      // the cursor is shown: 1, hidden: 0, unknown: -1
  bool lookChanged_ = false;  // a cursor look was sent: End puts the terminal's own back
};

}  // namespace nv
