#include "windows/console_keys.h"

#include <windows.h>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"

namespace nv {
namespace {

KeyMods ModsOf(std::uint32_t state) {
  KeyMods m;
  m.shift = (state & SHIFT_PRESSED) != 0;
  m.ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  m.alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  return m;
}

// The movement and editing keys, wherever they lie (the keypad without
// NumLock, or the block of its own); 0 for another key.
int MovementKey(std::uint16_t vk, const KeyMods& m) {
  switch (vk) {
    case VK_HOME: return m.ctrl ? key::CtrlHome : key::Home;
    case VK_END: return m.ctrl ? key::CtrlEnd : key::End;
    case VK_UP: return key::Up;
    case VK_DOWN: return key::Down;
    case VK_LEFT: return key::Left;
    case VK_RIGHT: return key::Right;
    case VK_PRIOR: return key::PgUp;
    case VK_NEXT: return key::PgDn;
    case VK_INSERT: return key::Ins;
    case VK_DELETE: return key::Del;
    default: return 0;
  }
}

// The US character a main-block key stands for, to name its Alt code: the
// letter and digit keys by their virtual key, the others by the character
// they give. 0 when none.
int AltNameOf(const ConsoleKeyEvent& e) {
  const std::uint16_t vk = e.virtualKeyCode;
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
  if (vk >= '0' && vk <= '9') return vk;
  const char16_t ch = e.unicodeChar;
  if (ch > ' ' && ch < 0x7F) return ch;
  // Some consoles give no character with Alt: the key's own unshifted one.
  const UINT mapped = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0x7FFF;
  return mapped > ' ' && mapped < 0x7F ? static_cast<int>(mapped) : 0;
}

int AltKey(const ConsoleKeyEvent& e) {
  switch (e.virtualKeyCode) {
    case VK_ESCAPE: return key::AltEsc;
    case VK_BACK: return key::AltBackspace;
    case VK_RETURN: return key::AltEnter;
    case VK_TAB: return key::AltTab;
    case VK_SPACE: return key::Space;
    default: break;
  }
  // The keypad's characters keep their own meaning under Alt (Alt with the
  // keypad's digits types a character code, taken when Alt is let go).
  if (e.virtualKeyCode >= VK_NUMPAD0 && e.virtualKeyCode <= VK_DIVIDE) return 0;
  const int name = AltNameOf(e);
  const int code = name != 0 ? key::Alt(name) : 0;
  return code != 0 ? code : key::Unmapped;
}

int CharacterKey(char16_t ch, const KeyMods& m) {
  switch (ch) {
    case u'\r': return m.ctrl ? key::CtrlEnter : key::Enter;
    case u'\n': return key::CtrlEnter;
    case u'\t': return m.shift ? key::ShiftTab : key::Tab;
    case 0x08: return key::Backspace;
    case 0x7F: return key::CtrlBackspace;
    default: break;
  }
  if (ch < 0x20) return ch;
  if (ch == u' ' && m.ctrl) return 0;  // Ctrl-Space: no code, as the NUL a terminal sends for it
  const int cp437 = UnicodeToCp437(ch);
  return cp437 > 0 ? cp437 : key::Unmapped;
}

}  // namespace

int KeyCodeOfConsoleEvent(const ConsoleKeyEvent& e) {
  // The character typed as Alt with keypad digits, given with Alt's release.
  if (!e.keyDown) return e.virtualKeyCode == VK_MENU && e.unicodeChar != 0 ? CharacterKey(e.unicodeChar, {}) : 0;
  const KeyMods m = ModsOf(e.controlKeyState);
  const std::uint16_t vk = e.virtualKeyCode;
  if (vk >= VK_F1 && vk <= VK_F12) return FunctionKey(vk - VK_F1 + 1, m);
  if (const int movement = MovementKey(vk, m)) return movement;
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_PAUSE: return 0;
    default: break;
  }
  // AltGr is Ctrl and Alt together: the character it gives stands.
  const bool altGr = m.alt && m.ctrl && e.unicodeChar >= 0x20;
  if (m.alt && !m.ctrl) return AltKey(e);
  // Ctrl and Alt with a key that gives no character have no code, as on a
  // terminal; Esc, Tab, Backspace and Enter with them neither.
  if (m.alt && !altGr) return 0;
  // Tab and Backspace by their keys: Shift-Tab and Ctrl-Backspace give
  // characters that do not tell them apart everywhere.
  if (vk == VK_TAB) return m.shift ? key::ShiftTab : key::Tab;
  if (vk == VK_BACK) return m.ctrl ? key::CtrlBackspace : key::Backspace;
  if (vk == VK_RETURN) return m.ctrl ? key::CtrlEnter : key::Enter;
  if (vk == VK_ESCAPE) return key::Esc;
  if (e.unicodeChar == 0) return 0;  // F13 and the other keys without a code
  return CharacterKey(e.unicodeChar, m);
}

int ConsoleKeyReader::Take(const ConsoleKeyEvent& e) {
  const char16_t ch = e.unicodeChar;
  if (e.keyDown && ch >= 0xD800 && ch <= 0xDBFF) {
    highSurrogate_ = true;
    return 0;
  }
  if (ch >= 0xDC00 && ch <= 0xDFFF) {
    const bool paired = highSurrogate_;
    highSurrogate_ = false;
    return e.keyDown && paired ? key::Unmapped : 0;
  }
  highSurrogate_ = false;
  return KeyCodeOfConsoleEvent(e);
}

}  // namespace nv
