/*
 * Feeds made-up console key events to the translation into the program's key codes and compares
 * the results, with no real console input. Most tests are tables: each row becomes one event,
 * which is translated by itself. The last test uses a reader object instead, because a character
 * outside the BMP arrives as two events and something must remember the first. Two results need
 * telling apart throughout: 0 means there is no key to report, while key::Unmapped is a key that
 * was pressed but has no code.
 */
#include "windows/console_keys.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace nv {
namespace {

constexpr std::uint32_t kShift = SHIFT_PRESSED;
constexpr std::uint32_t kCtrl = LEFT_CTRL_PRESSED;
constexpr std::uint32_t kAlt = LEFT_ALT_PRESSED;
// Windows reports AltGr as the right Alt together with the left Ctrl, so the pair must not be read
// as Ctrl-Alt.
constexpr std::uint32_t kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;

struct Case {
  std::string what;
  std::uint16_t vk;
  char16_t ch;
  std::uint32_t state;
  int want;
  // Last and with a default, so that only the rows about a key let go need to give it.
  bool down = true;
};

ConsoleKeyEvent Event(const Case& c) {
  ConsoleKeyEvent e;
  e.keyDown = c.down;
  e.virtualKeyCode = c.vk;
  // The scan code is asked of the keyboard layout in use rather than written in the table. Rows
  // with virtual key 0 get scan code 0 and rest on their character alone.
  e.virtualScanCode = static_cast<std::uint16_t>(MapVirtualKeyW(c.vk, MAPVK_VK_TO_VSC));
  e.unicodeChar = c.ch;
  e.controlKeyState = c.state;
  return e;
}

void ExpectTable(const std::vector<Case>& table) {
  for (const Case& c : table) {
    EXPECT_EQ(KeyCodeOfConsoleEvent(Event(c)), c.want) << c.what;
  }
}

TEST(ConsoleKeysTest, CharactersAndControlKeys) {
  // With AltGr the character decides: '@' comes through as itself and not as an Alt-Q. Characters
  // beyond ASCII are turned into CP437, so e acute becomes 0x82, and one that CP437 lacks is
  // Unmapped rather than dropped.
  ExpectTable({
      {"a", 'A', u'a', 0, 'a'},
      {"Shift-A", 'A', u'A', kShift, 'A'},
      {"Ctrl-A", 'A', 1, kCtrl, key::CtrlA},
      {"Ctrl-G", 'G', 7, kCtrl, key::CtrlG},
      {"Enter", VK_RETURN, u'\r', 0, key::Enter},
      {"Ctrl-Enter", VK_RETURN, u'\n', kCtrl, key::CtrlEnter},
      {"keypad Enter", VK_RETURN, u'\r', ENHANCED_KEY, key::Enter},
      {"Esc, at once", VK_ESCAPE, 27, 0, key::Esc},
      {"Tab", VK_TAB, u'\t', 0, key::Tab},
      {"Shift-Tab", VK_TAB, u'\t', kShift, key::ShiftTab},
      {"Backspace", VK_BACK, 8, 0, key::Backspace},
      {"Ctrl-Backspace", VK_BACK, 0x7F, kCtrl, key::CtrlBackspace},
      {"Space", VK_SPACE, u' ', 0, key::Space},
      {"Shift-Space", VK_SPACE, u' ', kShift, key::Space},
      {"Ctrl-Space has no code", VK_SPACE, u' ', kCtrl, 0},
      {"e acute as CP437", 0, u'\u00e9', 0, 0x82},
      {"a box corner as CP437", 0, u'\u2554', 0, 0xC9},
      {"the euro sign, which CP437 lacks", 0, u'\u20ac', 0, key::Unmapped},
      {"AltGr-Q on a German keyboard", 'Q', u'@', kAltGr, '@'},
      {"keypad 7 with NumLock", VK_NUMPAD7, u'7', NUMLOCK_ON, '7'},
      {"keypad minus", VK_SUBTRACT, u'-', 0, '-'},
  });
}

TEST(ConsoleKeysTest, ExtendedKeysAreTheirDosCodes) {
  // One modifier is chosen for function keys, Alt before Ctrl and Shift. Cursor keys with a
  // modifier that has no code of its own fall back to the plain key, as Ctrl-Up does to Up.
  // ENHANCED_KEY makes no difference, so Home on the keypad and the separate Home key give the
  // same code.
  ExpectTable({
      {"F1", VK_F1, 0, 0, key::F(1)},
      {"F10", VK_F10, 0, 0, key::F(10)},
      {"Shift-F1", VK_F1, 0, kShift, key::ShiftF(1)},
      {"Ctrl-F10", VK_F10, 0, kCtrl, key::CtrlF(10)},
      {"F11", VK_F11, 0, 0, key::EnhancedF(11)},
      {"Shift-F12", VK_F12, 0, kShift, key::ShiftEnhancedF(12)},
      {"Ctrl-F11", VK_F11, 0, kCtrl, key::CtrlEnhancedF(11)},
      {"Alt-F12", VK_F12, 0, kAlt | kShift, key::AltEnhancedF(12)},
      {"Alt-F4", VK_F4, 0, kAlt, key::AltF(4)},
      {"Alt wins over Ctrl and Shift", VK_F2, 0, kAlt | kCtrl | kShift, key::AltF(2)},
      {"Home", VK_HOME, 0, ENHANCED_KEY, key::Home},
      {"Ctrl-Home", VK_HOME, 0, ENHANCED_KEY | kCtrl, key::CtrlHome},
      {"keypad Home without NumLock", VK_HOME, 0, 0, key::Home},
      {"End", VK_END, 0, ENHANCED_KEY, key::End},
      {"Ctrl-End", VK_END, 0, kCtrl, key::CtrlEnd},
      {"Up", VK_UP, 0, ENHANCED_KEY, key::Up},
      {"Ctrl-Up is Up", VK_UP, 0, kCtrl, key::Up},
      {"Down", VK_DOWN, 0, 0, key::Down},
      {"Left", VK_LEFT, 0, 0, key::Left},
      {"Right with Shift", VK_RIGHT, 0, kShift, key::Right},
      {"PgUp", VK_PRIOR, 0, 0, key::PgUp},
      {"PgDn", VK_NEXT, 0, 0, key::PgDn},
      {"Ins", VK_INSERT, 0, 0, key::Ins},
      {"Del", VK_DELETE, 0, 0, key::Del},
      {"keypad Del without NumLock", VK_DELETE, 0, 0, key::Del},
  });
}

TEST(ConsoleKeysTest, AltWithAKeyIsItsScanCode) {
  // Alt codes are the negated scan codes of the PC BIOS: Q has scan code 16 and gives -16. The top
  // row has a run of its own, from -120 for Alt-1 through -129 for Alt-0 to -130 for minus. The
  // right Alt without Ctrl is a plain Alt, not AltGr. When Ctrl and Alt are both down the key
  // decides: a letter has no code, F3 follows Alt and Home follows Ctrl.
  ExpectTable({
      {"Alt-X", 'X', u'x', kAlt, key::Alt('x')},
      {"Alt-X from the right Alt", 'X', u'x', RIGHT_ALT_PRESSED, key::Alt('x')},
      {"Alt-Shift-X is Alt-X", 'X', u'X', kAlt | kShift, key::Alt('x')},
      {"Alt-X where the console gives no character", 'X', 0, kAlt, key::Alt('x')},
      {"Alt-Q", 'Q', u'q', kAlt, -16},
      {"Alt-1", '1', u'1', kAlt, -120},
      {"Alt-0", '0', u'0', kAlt, -129},
      {"Alt-minus", VK_OEM_MINUS, u'-', kAlt, -130},
      {"Alt-[", VK_OEM_4, u'[', kAlt, -26},
      {"Alt-Esc", VK_ESCAPE, 27, kAlt, key::AltEsc},
      {"Alt-Backspace", VK_BACK, 8, kAlt, key::AltBackspace},
      {"Alt-Enter", VK_RETURN, u'\r', kAlt, key::AltEnter},
      {"Alt-Tab", VK_TAB, u'\t', kAlt, key::AltTab},
      {"Alt-Space is Space", VK_SPACE, u' ', kAlt, key::Space},
      {"Alt with a character on no PC key", 0, u'\u00e9', kAlt, key::Unmapped},
      {"Ctrl-Alt-X has no code", 'X', 0x18, kAlt | kCtrl, 0},
      {"Ctrl-Alt-F3 is Alt-F3", VK_F3, 0, kAlt | kCtrl, key::AltF(3)},
      {"Ctrl-Alt-Home is Ctrl-Home", VK_HOME, 0, kAlt | kCtrl, key::CtrlHome},
  });
}

TEST(ConsoleKeysTest, EventsThatAreNoKey) {
  // Releases are dropped, with one exception: a character composed with Alt and the keypad arrives
  // on the release of Alt itself. The digits typed for it must give 0, or they would reach the
  // program ahead of the character.
  ExpectTable({
      {"a release", 'A', u'a', 0, 0, false},
      {"Shift alone", VK_SHIFT, 0, kShift, 0},
      {"Ctrl alone", VK_CONTROL, 0, kCtrl, 0},
      {"Alt alone", VK_MENU, 0, kAlt, 0},
      {"CapsLock", VK_CAPITAL, 0, 0, 0},
      {"F13, which the PC keyboard has not", VK_F13, 0, 0, 0},
      {"Alt with keypad digits: the digit itself is no key", VK_NUMPAD1, 0, kAlt, 0},
      {"the character typed with Alt and the keypad comes with Alt's release", VK_MENU, u'\u00e9', 0, 0x82, false},
  });
}

TEST(ConsoleKeysTest, ACharacterOutsideTheBmpIsOneKeyWithoutACode) {
  // One reader for the whole test, since the first half is held in it between calls.
  ConsoleKeyReader reader;
  ConsoleKeyEvent high;
  high.unicodeChar = 0xD83D;  // U+1F600 in two halves
  ConsoleKeyEvent low;
  low.unicodeChar = 0xDE00;
  // The first half gives 0 because the key is not complete yet. The halves join as 0x10000 + (0x3D
  // << 10) + 0x200 = 0x1F600, one character and so one key.
  EXPECT_EQ(reader.Take(high), 0);
  EXPECT_EQ(reader.Take(low), key::Unmapped);
  // A low half alone (its high half lost) is dropped; what follows is read as ever.
  EXPECT_EQ(reader.Take(low), 0);
  ConsoleKeyEvent a;
  a.virtualKeyCode = 'A';
  a.unicodeChar = u'a';
  EXPECT_EQ(reader.Take(a), 'a');
}

}  // namespace
}  // namespace nv
