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

// True for a code the keyboard can deliver for an extended key.
constexpr bool IsExtended(int code) { return code < 0; }

}  // namespace nv::key
