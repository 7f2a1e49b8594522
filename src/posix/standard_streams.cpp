#include "posix/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <streambuf>
#include <string>

#include "posix/last_word.h"
#include "posix/process.h"

namespace nv {
namespace {

// A stream buffer that writes to a descriptor with write(2): at once, or once
// kBuffered bytes are waiting, at a flush and at its end.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int fd, bool buffered) : fd_(fd), buffered_(buffered) {}
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  ~DescriptorBuffer() override { sync(); }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    waiting_.append(s, static_cast<std::size_t>(n));
    if ((!buffered_ || waiting_.size() >= kBuffered) && sync() != 0) return 0;
    return n;
  }

  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

  int sync() override {
    if (waiting_.empty()) return 0;
    const int err = WriteWhole(fd_, waiting_);
    waiting_.clear();
    if (err == 0) return 0;
    errno = err;
    return -1;
  }

 private:
  static constexpr std::size_t kBuffered = 4096;
  int fd_;
  bool buffered_;
  std::string waiting_;
};

// A stream together with its buffer, made on first use and flushed at exit.
struct DescriptorStream {
  DescriptorStream(int fd, bool buffered) : buffer(fd, buffered), stream(&buffer) {}
  DescriptorBuffer buffer;
  std::ostream stream;
};

}  // namespace

std::ostream& StandardOutput() {
  static DescriptorStream out(STDOUT_FILENO, true);
  return out.stream;
}

// Unbuffered, through a LastWordBuffer: what standard error cannot take goes
// to the terminal, so that the last message of a failed run is never lost.
std::ostream& StandardError() {
  struct LastWordStream {
    LastWordBuffer buffer{STDERR_FILENO};
    std::ostream stream{&buffer};
  };
  static LastWordStream err;
  return err.stream;
}

}  // namespace nv
