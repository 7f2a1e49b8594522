#include "screen/pick_menu.h"

#include <array>

#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/text_screen.h"

namespace nv {
namespace {

constexpr int kMaxHotLetters = 25;

// The work area of one call.
struct Menu {
  TextScreen& screen;
  const std::vector<std::string>& items;
  int n;
  int row;     // 1-based screen row of item 1
  int column;  // 1-based screen column of every item's first character
  std::uint8_t normalAttr, hotAttr, barAttr;
  bool hotLetters = false;
  std::array<std::uint8_t, kMaxHotLetters> hot{};
};

// A bar colour without background bits is shown inverted.
std::uint8_t AdjustBar(std::uint8_t bar) {
  if ((bar & 0xF0) != 0) return bar;
  return static_cast<std::uint8_t>(((bar << 4) | (bar >> 4)) & 0x7F);
}

// Writes item i character by character at the cursor, the cursor one column
// further after each, so that it ends just behind the item. An item below the
// last row and characters past the right edge are left out (the cursor then
// stays on the last column).
void DrawItem(Menu& m, int i, bool bar) {
  const std::string& text = m.items[i];
  const int row = m.row + i;
  if (text.empty() || row > TextScreen::kRows) return;
  int col = m.column;
  m.screen.Locate(row, col);
  for (std::size_t k = 0; k < text.size() && col <= TextScreen::kCols; ++k, ++col) {
    std::uint8_t attr = m.normalAttr;
    if (bar) {
      attr = m.barAttr;
    } else if (m.hotLetters && k == 0) {
      attr = m.hotAttr;
    }
    m.screen.PutCell(row, col, static_cast<std::uint8_t>(text[k]), attr);
    if (col < TextScreen::kCols) m.screen.Locate(row, col + 1);
  }
}

// The first item whose hot letter the key gives, or -1. Only ordinary keys
// are looked up: the low byte of an extended key's negated scan code is no
// character the operator typed, and could otherwise match an item's first
// character (Ctrl-PgUp's low byte is '|', F1's with bit 5 'σ').
int FindHotLetter(const Menu& m, int key) {
  if (!m.hotLetters || key::IsExtended(key)) return -1;
  const std::uint8_t letter = static_cast<std::uint8_t>((key & 0xFF) | 0x20);
  for (int i = 0; i < m.n; ++i) {
    if (m.hot[i] == letter) return i;
  }
  return -1;
}

}  // namespace

std::int16_t PickMenu(TextScreen& screen, Keyboard& keyboard, const std::vector<std::string>& items,
                      const PickMenuOptions& options) {
  const int n = static_cast<int>(items.size());
  Menu m{screen, items, n, options.row + 1, options.column + 1, options.normalAttr, options.hotAttr,
         AdjustBar(options.barAttr)};

  m.hotLetters = options.hotAttr != 0 && n <= kMaxHotLetters;
  for (int i = 0; m.hotLetters && i < n; ++i) {
    if (items[i].empty()) {
      m.hotLetters = false;
    } else {
      m.hot[i] = static_cast<std::uint8_t>(items[i][0] | 0x20);
    }
  }

  const int last = n - 1;
  int current = 0;
  int result = 0;
  for (int i = 0; i < n; ++i) DrawItem(m, i, false);

  for (;;) {
    DrawItem(m, current, true);
    if (result != 0) return static_cast<std::int16_t>(result);
    const int key = keyboard.ReadKey();
    DrawItem(m, current, false);
    switch (key) {
      case key::Esc:
        return 0;
      case key::Enter:
        result = current + 1;
        break;
      case key::Up:
        if (current == 0) screen.Bell(); else --current;
        break;
      case key::Down:
        if (current == last) screen.Bell(); else ++current;
        break;
      case key::Home:
        if (current == 0) screen.Bell(); else current = 0;
        break;
      case key::End:
        if (current == last) screen.Bell(); else current = last;
        break;
      default: {
        const int match = FindHotLetter(m, key);
        if (match < 0) {
          screen.Bell();
        } else {
          current = match;
          result = match + 1;
        }
        break;
      }
    }
  }
}

}  // namespace nv
