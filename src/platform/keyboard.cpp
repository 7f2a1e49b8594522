#include "platform/keyboard.h"

#include <stdexcept>

namespace nv {
namespace {

void CheckKeyNumber(int keyNumber) {
  if (keyNumber < 1 || keyNumber > Keyboard::kTrapKeys) {
    throw std::out_of_range("no such trapped key number");
  }
}

}  // namespace

int Keyboard::ReadKey() {
  for (;;) {
    const int code = NextKey();
    if (!RunTrap(code)) return code;
  }
}

std::optional<int> Keyboard::PollKey() {
  while (auto code = PollNextKey()) {
    if (!RunTrap(*code)) return code;
  }
  return std::nullopt;
}

void Keyboard::DefineTrap(int keyNumber, int keyCode, std::function<void()> handler) {
  CheckKeyNumber(keyNumber);
  traps_[keyNumber] = Trap{keyCode, false, std::move(handler)};
}

void Keyboard::KeyOn(int keyNumber) {
  CheckKeyNumber(keyNumber);
  traps_[keyNumber].on = true;
}

void Keyboard::KeyOff(int keyNumber) {
  CheckKeyNumber(keyNumber);
  traps_[keyNumber].on = false;
}

bool Keyboard::IsTrapOn(int keyNumber) const {
  CheckKeyNumber(keyNumber);
  return traps_[keyNumber].on;
}

bool Keyboard::RunTrap(int code) {
  // Several key numbers may name the same key (the keypad and the separate
  // arrow keys are one key here); the first one that is on takes it.
  for (int n = 1; n <= kTrapKeys; ++n) {
    Trap& trap = traps_[n];
    if (trap.on && trap.code == code && trap.handler) {
      trap.handler();
      return true;
    }
  }
  return false;
}

}  // namespace nv
