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

void LastWordBuffer::Write(std::string_view text) {
  if (!toTerminal_) {
    const int err = WriteWhole(fd_, text);
    // A stream closed on purpose (2>&-) takes nothing, and nothing is shown
    // elsewhere; a message cut short in the file is shown whole on the terminal.
    if (err == 0 || err == EBADF) return;
    toTerminal_ = true;
  }
  if (fallback_ < 0) fallback_ = ::open(fallbackName_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fallback_ >= 0) (void)WriteWhole(fallback_, text);
}

}  // namespace nv
