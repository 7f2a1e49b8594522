/*
 * Passes text to C library streams and reports a short write or failed flush through Fail.
 */
#include "windows/standard_streams.h"

#include <cerrno>

namespace nv {

void StdioOut::Write(std::string_view text) {
  // Cleared first, so that Fail is not given an older call's error.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    Fail(errno);
    return;
  }
  if (flushEach_) FlushWaiting();
}

void StdioOut::FlushWaiting() {
  errno = 0;
  if (std::fflush(file_) != 0) Fail(errno);
}

TextOut& StandardOutput() {
  static StdioOut out(stdout, false);
  return out;
}

TextOut& StandardError() {
  static StdioOut err(stderr, true);
  return err;
}

}  // namespace nv
