// Standard error that always reaches the sysop: what cannot be written there
// (a full disk, a file-size limit, a reader gone) is written to the
// controlling terminal instead, from that write on, so that the last message
// of a failed run is never lost. A stream closed on purpose (2>&-, which
// the program holds by a descriptor that takes nothing) stays silent.
// Unbuffered, as standard error is.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_out.h"

namespace nv {

// Every text counts as written: the output is never Failed(), and never stops
// trying.
class LastWordBuffer final : public TextOut {
 public:
  // Writes to fd, and where that fails to the terminal called fallback.
  explicit LastWordBuffer(int fd, std::string fallback = "/dev/tty");
  ~LastWordBuffer() override;
  LastWordBuffer(const LastWordBuffer&) = delete;
  LastWordBuffer& operator=(const LastWordBuffer&) = delete;

  // True once a write to fd failed (what followed went to the terminal).
  bool ToTerminal() const { return toTerminal_; }

 protected:
  void Write(std::string_view text) override;

 private:
  int fd_;
  std::string fallbackName_;
  int fallback_ = -1;
  bool toTerminal_ = false;
};

}  // namespace nv
