// The terminal backend: the text screen and the keyboard on a POSIX terminal.
// While the program waits for a key, page 0 is brought to the terminal; keys
// are decoded from the terminal's bytes into the program's key codes.
#pragma once

#include <memory>

#include "platform/keyboard.h"

namespace nv {

class TextScreen;

struct TerminalOptions {
  bool rawCp437 = false;  // send CP437 bytes instead of UTF-8
};

class Terminal {
 public:
  // Takes over the terminal on standard input and output when the program
  // first waits for a key; until then the terminal is left as it is.
  Terminal(TextScreen& screen, TerminalOptions options);
  ~Terminal();  // restores the terminal
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Keyboard& GetKeyboard();
  // Gives the terminal back as it was found (idempotent).
  void Restore();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nv
