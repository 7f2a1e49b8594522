// The line editor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace nv {

class TextScreen;
class Keyboard;

// The keys that can end an edit, by the index EditLine returns. Entry 0 (Esc)
// is always active; exitKeys chooses how many of the others are.
inline constexpr std::array<int, 51> kExitKeys = {
    key::Esc,       key::Enter,     key::CtrlEnter, key::Tab,       key::ShiftTab,  key::Up,
    key::Down,      key::PgUp,      key::PgDn,      key::CtrlG,     key::CtrlA,
    key::F(1),      key::F(2),      key::F(3),      key::F(4),      key::F(5),
    key::F(6),      key::F(7),      key::F(8),      key::F(9),      key::F(10),
    key::ShiftF(1), key::ShiftF(2), key::ShiftF(3), key::ShiftF(4), key::ShiftF(5),
    key::ShiftF(6), key::ShiftF(7), key::ShiftF(8), key::ShiftF(9), key::ShiftF(10),
    key::CtrlF(1),  key::CtrlF(2),  key::CtrlF(3),  key::CtrlF(4),  key::CtrlF(5),
    key::CtrlF(6),  key::CtrlF(7),  key::CtrlF(8),  key::CtrlF(9),  key::CtrlF(10),
    key::AltF(1),   key::AltF(2),   key::AltF(3),   key::AltF(4),   key::AltF(5),
    key::AltF(6),   key::AltF(7),   key::AltF(8),   key::AltF(9),   key::AltF(10)};

struct EditLineOptions {
  std::string_view allowed;  // the characters that may be typed
  int row = 1;               // the field's first cell, counted from 1
  int column = 1;
  // The inverse of the field's colours: its nibbles are swapped, bit 7 cleared.
  std::uint8_t attr = 0xF1;
  // 1..50 makes exit keys 0..exitKeys active; 0 or less all 51.
  int exitKeys = 0;
};

// Edits text (its length fixed) in place on one row, typing only the allowed
// characters. Returns the index (0..50) of the exit key that ended the edit.
std::int16_t EditLine(TextScreen& screen, Keyboard& keyboard, std::string& text, const EditLineOptions& options);

}  // namespace nv
