/*
 * Edits a string in a one-row screen field, key by key, until an exit key is pressed. The caller's
 * string is itself the buffer, so changes stay in it whichever exit key ends the edit, Esc
 * included. Field holds the position and the insert mode, and the loop in EditLine turns keys into
 * changes of them, of the text and of the screen. The length stays fixed: deleting fills up with
 * blanks at the end.
 */
#include "screen/edit_line.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace nv {
namespace {

constexpr CursorShape kRedrawShape{11, 12};

struct Field {
  TextScreen& screen;
  std::string& text;
  int row, column;
  int length;
  int p = 0;  // 0..length; length stands just behind the last cell
  bool insert = false;

  CursorShape ModeShape() const {
    if (screen.IsMonochromeAdapter()) return insert ? CursorShape{9, 12} : CursorShape{11, 12};
    return insert ? CursorShape{4, 7} : CursorShape{6, 7};
  }

  // The cursor on position p. Behind a field that ends at the right edge it
  // stays on the edge's column.
  void MoveCursor() const { screen.Locate(row, std::min(column + p, TextScreen::kCols)); }

  // Writes the text over the field's cells, which keep their attribute.
  void Draw() const {
    screen.SetCursorShape(kRedrawShape);
    screen.Locate(row, column);
    for (char c : text) screen.Teletype(static_cast<std::uint8_t>(c));
    MoveCursor();
    screen.SetCursorShape(ModeShape());
  }

  void Blank(int from, int to) {  // positions from..to, inclusive
    for (int i = from; i <= to; ++i) text[i] = ' ';
  }

  // Needs p below length. The rest moves one cell left and a blank fills the end: "ABC" at p 1
  // becomes "AC ".
  void DeleteAtP() {
    std::copy(text.begin() + p + 1, text.end(), text.begin() + p);
    text.back() = ' ';
    Draw();
  }

  // Needs p below length and the cursor on p. Inserting needs a blank last cell, which is given
  // up: X at p 1 in "ABC " first makes "A BC", then "AXBC". Draw leaves the cursor on p again,
  // where Teletype writes the character.
  void Type(char c) {
    if (insert) {
      if (text.back() != ' ') {
        screen.Bell();
        return;
      }
      std::copy_backward(text.begin() + p, text.end() - 1, text.end());
      text[p] = ' ';
      Draw();
    }
    text[p] = c;
    screen.Teletype(static_cast<std::uint8_t>(c));
    ++p;
  }

  // The position behind the last non-blank: 4 for "AB C  ", 0 for a blank field, length for a full
  // one.
  int End() const {
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
  }
};

// Index of key among the active exit keys, or -1.
int ExitIndex(int key, int active) {
  for (int i = 0; i < active; ++i) {
    if (kExitKeys[i] == key) return i;
  }
  return -1;
}

}  // namespace

std::int16_t EditLine(TextScreen& screen, Keyboard& keyboard, std::string& text, const EditLineOptions& options) {
  const std::string_view allowed = options.allowed;
  const int row = options.row, column = options.column, exitKeys = options.exitKeys;
  const std::uint8_t attr = options.attr;
  const int total = static_cast<int>(kExitKeys.size());
  // Esc comes on top of the number asked for: 1 gives two keys, Esc and Enter.
  const int active = exitKeys >= 1 && exitKeys < total ? exitKeys + 1 : total;
  // The default F1h becomes 1Fh.
  const auto fieldAttr = static_cast<std::uint8_t>(((attr << 4) | (attr >> 4)) & 0x7F);

  Field f{screen, text, row, column, static_cast<int>(text.size())};
  screen.ClearSegment(row, column, column + f.length - 1, fieldAttr);

  const int savedRow = screen.CursorRow(), savedCol = screen.CursorCol();
  const CursorShape savedShape = screen.GetCursorShape();
  screen.SetCursorShape(f.ModeShape());
  f.Draw();

  for (;;) {
    f.MoveCursor();
    const int k = keyboard.ReadKey();
    const int L = f.length;
    switch (k) {
      case key::Ins:
        f.insert = !f.insert;
        screen.SetCursorShape(f.ModeShape());
        continue;
      case key::Del:
        if (f.p <= L - 1) f.DeleteAtP();
        continue;
      case key::Backspace:
        if (f.p > 0) {
          --f.p;
          f.DeleteAtP();
        }
        continue;
      case key::Left:
        if (f.p == 0) screen.Bell(); else --f.p;
        continue;
      case key::Right:
        if (f.p == L) screen.Bell(); else ++f.p;
        continue;
      case key::Home:
        f.p = 0;
        continue;
      case key::End:
        f.p = f.End();
        continue;
      case key::CtrlHome:
        f.Blank(0, L - 1);
        f.p = 0;
        f.Draw();
        continue;
      case key::CtrlEnd:
        f.Blank(f.p, L - 1);
        f.Draw();
        continue;
      case key::CtrlBackspace:
        // The character under the cursor goes too. Behind the last cell p equals L, so min keeps
        // Blank inside the text.
        f.Blank(0, std::min(f.p, L - 1));
        f.Draw();
        continue;
      default:
        break;
    }
    if (const int exit = ExitIndex(k, active); exit >= 0) {
      screen.SetCursorShape(savedShape);
      screen.Locate(savedRow, savedCol);
      return static_cast<std::int16_t>(exit);
    }
    // The range test comes before the cast, which could otherwise turn a key code outside it into
    // an allowed character.
    if (k >= 32 && k <= 126 && allowed.find(static_cast<char>(k)) != std::string_view::npos) {
      if (f.p == L) screen.Bell(); else f.Type(static_cast<char>(k));
    } else {
      screen.Bell();
    }
  }
}

}  // namespace nv
