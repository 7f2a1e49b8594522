// The console backend: the text screen and the keyboard on a Windows console,
// through the console API. While the program waits for a key, page 0 is
// written to a screen buffer of the program's own as cells (each a CP437
// glyph and its DOS attribute, whose bits are the console's own), with the
// cursor where and as the screen has it; the console's own buffer, modes and
// cursor come back when it ends. A console window smaller than 80 x 25 holds
// the program with a message until it is made larger.
//
// Ctrl-C, Ctrl-Break and closing the window (or logging off, shutting down)
// end the program as the ending signals do on POSIX: noted by a handler, they
// end it at the next key wait (ConsoleEnded), so that a save under way
// finishes first and nothing is left half-written; the caller gives the
// console back and ends, writing nothing. A closed window gives the program a
// few seconds to get there before the system ends it.
#pragma once

#include <memory>

#include "platform/keyboard.h"

namespace nv {

class TextScreen;

struct ConsoleOptions {
  // The console's input and output (HANDLEs); null for the standard ones.
  void* input = nullptr;
  void* output = nullptr;
};

// Thrown out of a key read when the console ends the program. Not a
// std::exception, so that nothing on the way takes it for an error of its own.
struct ConsoleEnded {
  // What ended it: a CTRL_*_EVENT, or kInputEnded when the input was lost.
  static constexpr unsigned long kInputEnded = ~0ul;
  unsigned long event;
};

class Console {
 public:
  // Takes over the console when the program first waits for a key.
  Console(TextScreen& screen, const ConsoleOptions& options = {});
  ~Console();  // gives the console back
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Keyboard& GetKeyboard();
  // Gives the console back as it was found (idempotent).
  void Restore();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nv
