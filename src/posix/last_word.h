// Standard error that always reaches the sysop: what cannot be written there
// (a full disk, a file-size limit, a reader gone) is written to the
// controlling terminal instead, from that write on, so that the last message
// of a failed run is never lost. A stream closed on purpose (2>&-, which
// the program holds by a descriptor that takes nothing) stays silent.
// Unbuffered, as standard error is.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace nv {

class LastWordBuffer : public std::streambuf {
 public:
  // Writes to fd, and where that fails to the terminal called fallback.
  explicit LastWordBuffer(int fd, std::string fallback = "/dev/tty");
  ~LastWordBuffer() override;
  LastWordBuffer(const LastWordBuffer&) = delete;
  LastWordBuffer& operator=(const LastWordBuffer&) = delete;

  // True once a write to fd failed (what followed went to the terminal).
  bool Failed() const { return failed_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  void Put(std::string_view text);

  int fd_;
  std::string fallbackName_;
  int fallback_ = -1;
  bool failed_ = false;
};

}  // namespace nv
