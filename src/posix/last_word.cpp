#include "posix/last_word.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "posix/process.h"

namespace nv {

LastWordBuffer::LastWordBuffer(int fd, std::string fallback) : fd_(fd), fallbackName_(std::move(fallback)) {}

LastWordBuffer::~LastWordBuffer() {
  if (fallback_ >= 0) ::close(fallback_);
}

void LastWordBuffer::Put(std::string_view text) {
  if (text.empty()) return;
  if (!failed_) {
    const int err = WriteWhole(fd_, text);
    // A stream closed on purpose (2>&-) takes nothing, and nothing is shown
    // elsewhere; a message cut short in the file is shown whole on the terminal.
    if (err == 0 || err == EBADF) return;
    failed_ = true;
  }
  if (fallback_ < 0) fallback_ = ::open(fallbackName_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fallback_ >= 0) (void)WriteWhole(fallback_, text);
}

LastWordBuffer::int_type LastWordBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char one = traits_type::to_char_type(c);
  Put(std::string_view(&one, 1));
  return c;
}

// Every text counts as written, so that the stream never stops trying.
std::streamsize LastWordBuffer::xsputn(const char* s, std::streamsize n) {
  Put(std::string_view(s, static_cast<std::size_t>(n)));
  return n;
}

}  // namespace nv
