// The key decoder: turns the bytes a terminal sends into the program's key
// codes (keys.h). Pure code: bytes and the time in, keys out, so that it can
// be tested with tables of byte strings; the clock for the Esc delay is the
// caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

struct KeyDecoderOptions {
  // The terminal's erase character (termios VERASE): it is Backspace, and the
  // other of 08h and 7Fh is Ctrl-Backspace.
  unsigned char eraseChar = 0x7F;
  // How long a lone Esc waits for the rest of a sequence (the ESCDELAY variable).
  int escDelayMs = 25;
  // On the Linux console: the shift state of the keyboard (bit 0 Shift, bit 2
  // Ctrl, bit 3 Alt), asked of the kernel where plain bytes cannot tell.
  std::function<int()> consoleModifiers;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderOptions options = {});

  // Bytes read from the terminal at time nowMs (milliseconds of any steady
  // clock); every key they complete is appended to keys.
  void Feed(std::string_view bytes, std::int64_t nowMs, std::vector<int>& keys);
  // No byte came: a pending Esc whose delay has passed is delivered as Esc.
  void Tick(std::int64_t nowMs, std::vector<int>& keys);
  // Milliseconds until Tick is due, or -1 when nothing is pending.
  int TimeoutMs(std::int64_t nowMs) const;

 private:
  KeyDecoderOptions options_;
  std::string pending_;
  std::int64_t pendingSince_ = 0;
};

}  // namespace nv
