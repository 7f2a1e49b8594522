// The keys of the Windows console as the program's key codes (platform/keys.h):
// each key event that ReadConsoleInputW gives is one key or none. Keys come as
// whole records, so no Esc delay is needed: Esc is Esc at once.
//
// Alt with a key of the main block is that key's DOS extended code, named by
// the character the key gives (Alt-A and Alt-a alike), with the function
// keys, Home and End taking their Shift, Ctrl and Alt forms as the terminal
// decoder gives them; the arrows, PgUp, PgDn, Ins and Del have no modified
// forms. A character the console gives is taken as the CP437 character of its
// glyph, or as key::Unmapped where CP437 has none. AltGr (Ctrl and Alt with a
// character) gives the character; Ctrl and Alt with a key that gives none,
// and Ctrl-Space, have no code, as the terminal decoder has none for them. A character typed as Alt with keypad digits
// arrives with the release of Alt, and is taken there.
#pragma once

#include <cstdint>

namespace nv {

// One key event record of the console, as its fields are named there.
struct ConsoleKeyEvent {
  bool keyDown = true;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKeyCode = 0;
  std::uint16_t virtualScanCode = 0;
  char16_t unicodeChar = 0;
  std::uint32_t controlKeyState = 0;
};

// The program's key code for one event, 0 for an event that is no key (a
// release, a modifier alone, a key without a code such as F13).
int KeyCodeOfConsoleEvent(const ConsoleKeyEvent& event);

// The events of a character outside the BMP come in two, one for each half of
// its surrogate pair: the first is dropped and the second taken as one
// character (which CP437 lacks). Otherwise as KeyCodeOfConsoleEvent.
class ConsoleKeyReader {
 public:
  int Take(const ConsoleKeyEvent& event);

 private:
  bool highSurrogate_ = false;
};

}  // namespace nv
