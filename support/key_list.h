// Every extended key of the keyboard, for the tests and fuzz targets that
// throw keys of every kind at the program.
#pragma once

#include <vector>

#include "platform/keys.h"

namespace nv::test {

// The cursor and editing keys and F1..F10 with and without Shift, Ctrl and Alt.
inline std::vector<int> ExtendedKeys() {
  namespace k = nv::key;
  std::vector<int> keys = {k::ShiftTab, k::Home, k::Up,  k::PgUp, k::Left,    k::Right,   k::End,
                           k::Down,     k::PgDn, k::Ins, k::Del,  k::CtrlEnd, k::CtrlHome};
  for (int n = 1; n <= 10; ++n) {
    for (int c : {k::F(n), k::ShiftF(n), k::CtrlF(n), k::AltF(n)}) keys.push_back(c);
  }
  return keys;
}

}  // namespace nv::test
