// Key codes as the program sees them: the character code of an ordinary key,
// or the negated PC scan code of an extended key.
#pragma once

namespace nv::key {

constexpr int CtrlA = 1;
constexpr int CtrlG = 7;
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int CtrlEnter = 10;  // line feed
constexpr int Enter = 13;
constexpr int Esc = 27;
constexpr int Space = 32;
constexpr int CtrlBackspace = 127;

constexpr int ShiftTab = -15;
constexpr int Home = -71;
constexpr int Up = -72;
constexpr int PgUp = -73;
constexpr int Left = -75;
constexpr int Right = -77;
constexpr int End = -79;
constexpr int Down = -80;
constexpr int PgDn = -81;
constexpr int Ins = -82;
constexpr int Del = -83;
constexpr int CtrlEnd = -117;
constexpr int CtrlHome = -119;

// Function keys F1..F10 alone and with Shift, Ctrl and Alt (n from 1 to 10).
constexpr int F(int n) { return -58 - n; }
constexpr int ShiftF(int n) { return -83 - n; }
constexpr int CtrlF(int n) { return -93 - n; }
constexpr int AltF(int n) { return -103 - n; }

// F11 and F12 of the enhanced keyboard, alone and with Shift, Ctrl and Alt:
// extended keys of their own that no screen knows (n 11 or 12).
constexpr int EnhancedF(int n) { return -122 - n; }
constexpr int ShiftEnhancedF(int n) { return -124 - n; }
constexpr int CtrlEnhancedF(int n) { return -126 - n; }
constexpr int AltEnhancedF(int n) { return -128 - n; }

// Alt with a character of the PC keyboard's main block: the negated scan code
// of its key, 0 for a character that is on no key. Alt-Q is -16, Alt-A -30,
// Alt-Z -44 (Alt-X -45), Alt-1 to Alt-0 -120 to -129, Alt-minus -130, Alt-=
// -131; the punctuation keys give the enhanced keyboard's codes (Alt-[ -26,
// Alt-; -39, Alt-/ -53). A capital letter or a shifted character is taken as
// its key, as under DOS, where Alt-a and Alt-A give one code: Alt-N is Alt-n,
// and Alt-! is Alt-1 (the US layout, which the scan codes are named after).
constexpr int Alt(int ch) {
  constexpr const char* kRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  constexpr int kFirst[] = {16, 30, 43};
  constexpr const char* kShifted = "~!@#$%^&*()_+{}|:\"<>?";
  constexpr const char* kUnshifted = "`1234567890-=[]\\;',./";
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  for (int i = 0; kShifted[i] != '\0'; ++i) {
    if (ch == kShifted[i]) ch = static_cast<unsigned char>(kUnshifted[i]);  // ASCII: the same value
  }
  if (ch >= '1' && ch <= '9') return -(120 + ch - '1');
  if (ch == '0') return -129;
  if (ch == '-') return -130;
  if (ch == '=') return -131;
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; kRows[row][i] != '\0'; ++i) {
      if (ch == kRows[row][i]) return -(kFirst[row] + i);
    }
  }
  return 0;
}

// Alt with Esc, Backspace, Enter and Tab, as the enhanced keyboard gives them.
constexpr int AltEsc = -1;
constexpr int AltBackspace = -14;
constexpr int AltEnter = -28;
constexpr int AltTab = -165;

// A key that the PC keyboard has no code for: a character that CP437 lacks
// (the euro sign), or Alt with one. No screen knows it, so each refuses it as
// it refuses any extended key it does not know (with the bell where keys are
// refused with one).
constexpr int Unmapped = -256;

// True for a code the keyboard can deliver for an extended key.
constexpr bool IsExtended(int code) { return code < 0; }

}  // namespace nv::key
