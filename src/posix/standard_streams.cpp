#include "posix/standard_streams.h"

#include <unistd.h>

#include "posix/last_word.h"
#include "posix/process.h"

namespace nv {

void DescriptorOut::Write(std::string_view text) {
  waiting_ += text;
  if (!buffered_ || waiting_.size() >= kBuffered) FlushWaiting();
}

void DescriptorOut::FlushWaiting() {
  if (waiting_.empty()) return;
  const int err = WriteWhole(fd_, waiting_);
  waiting_.clear();
  if (err != 0) Fail(err);
}

// Made on first use and flushed at exit.
TextOut& StandardOutput() {
  static DescriptorOut out(STDOUT_FILENO, true);
  return out;
}

// Unbuffered, through a LastWordBuffer: what standard error cannot take goes
// to the terminal, so that the last message of a failed run is never lost.
TextOut& StandardError() {
  static LastWordBuffer err(STDERR_FILENO);
  return err;
}

}  // namespace nv
