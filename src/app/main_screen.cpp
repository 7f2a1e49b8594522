/*
 * Paints the main screen and moves its menu-bar highlight from trapped keys. In colour mode a
 * restore copies back the page that DrawTitleScreen kept, so the title must have been drawn once
 * before; monochrome keeps no copy and redraws it. That page is copied without the menu bar, which
 * is why each restore paints the bar again. The key handlers hold a reference to the Program and
 * have to be forgotten before it goes away.
 */
#include "app/main_screen.h"

#include <array>
#include <string>

#include "app/program.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/text_screen.h"

namespace nv {
namespace {

struct BarItem {
  std::string_view text;
  int column;
};
// Entry 0 is a filler, so that items 1 to 3 index the table directly.
constexpr std::array<BarItem, 4> kBar = {{{"", 0}, {" Configure ", 20}, {" Norva ", 40}, {" Exit ", 60}}};

// The trapped key numbers, in the order the menu bar switches them.
constexpr std::array<int, 6> kTrapOrder = {12, 13, 15, 16, 17, 18};

void MoveHighlight(Program& p, int item) {
  p.MenuBarItem = static_cast<std::int16_t>(item);
  // Repaints all three items first, which takes the highlight off the old one.
  DrawMenuBar(p);
  HighlightMenuBarItem(p, p.MenuBarItem);
}

}  // namespace

void DrawTitleScreen(Program& p) {
  TextScreen& s = p.screen;
  p.SetTextColour(0, 0);
  s.ClearScreen();
  p.SetTextColour(4, 0);
  s.Locate(2, 1);
  s.Print(std::string(80, static_cast<char>(0xCD)));
  p.SetTextColour(7, 0);
  s.Locate(3, 1);
  // Fills rows 3 to 23, which leaves the cursor at row 24 for the closing line printed below
  // without a Locate.
  s.Print(std::string(21 * 80, static_cast<char>(0xB0)));
  p.SetTextColour(4, 0);
  s.Print(std::string(80, static_cast<char>(0xCD)));
  // Black on bright white; monochrome shows the title bright white on black.
  p.MonoMode ? s.SetForeground(15) : s.SetColour(0, 15);
  s.Locate(15, 30);
  s.PrintLine(kTitle);
  s.Locate(17, 23);
  s.PrintLine(kNotice);
  if (!p.MonoMode) s.CopyPage(0, 1);
  p.SetTextColour(0, 0);
}

void DrawMenuBar(Program& p) {
  TextScreen& s = p.screen;
  for (int item = 1; item <= 3; ++item) {
    s.Locate(1, kBar[item].column);
    p.SetTextColour(14, 0);
    // The leading blank and the initial get the bright colour: " Exit " splits into " E" and "xit
    // ".
    s.Print(kBar[item].text.substr(0, 2));
    s.SetForeground(3);
    s.PrintLine(kBar[item].text.substr(2));
  }
}

void HighlightMenuBarItem(Program& p, int item) {
  TextScreen& s = p.screen;
  p.SetTextColour(15, 4);
  s.Locate(1, kBar[item].column);
  s.Print(kBar[item].text);
  s.SetColour(0, 0);
}

void RestoreMainScreen(Program& p, int item) {
  if (p.MonoMode) {
    DrawTitleScreen(p);
  } else {
    p.screen.CopyPage(1, 0);
  }
  DrawMenuBar(p);
  // Paints only: MenuBarItem keeps its value, and the arrow handlers count from that, not from
  // item.
  HighlightMenuBarItem(p, item);
}

void WaitForKey(Program& p) { (void)p.keyboard.ReadKey(); }

void DrawJunction(Program& p, int row, int col) {
  TextScreen& s = p.screen;
  s.SetForeground(4);
  s.Locate(row, col);
  s.Print(std::string(1, static_cast<char>(0xCB)));
}

void DefineMenuBarKeys(Program& p) {
  // Left from item 1 wraps to 3, and right from item 3 wraps to 1.
  auto left = [&p] { MoveHighlight(p, p.MenuBarItem == 1 ? 3 : p.MenuBarItem - 1); };
  auto right = [&p] { MoveHighlight(p, p.MenuBarItem == 3 ? 1 : p.MenuBarItem + 1); };
  auto home = [&p] { MoveHighlight(p, 1); };
  auto end = [&p] { MoveHighlight(p, 3); };
  Keyboard& k = p.keyboard;
  // Keys 12 and 13 are the keypad arrows, 17 and 18 the separate ones; a
  // terminal sends one code for both.
  k.DefineTrap(12, key::Left, left);
  k.DefineTrap(13, key::Right, right);
  k.DefineTrap(15, key::Home, home);
  k.DefineTrap(16, key::End, end);
  k.DefineTrap(17, key::Left, left);
  k.DefineTrap(18, key::Right, right);
}

void MenuBarKeysOn(Program& p) {
  for (int n : kTrapOrder) p.keyboard.KeyOn(n);
}

void MenuBarKeysOff(Program& p) {
  for (int n : kTrapOrder) p.keyboard.KeyOff(n);
}

void ForgetMenuBarKeys(Program& p) {
  for (int n : kTrapOrder) p.keyboard.DefineTrap(n, 0, nullptr);
}

}  // namespace nv
