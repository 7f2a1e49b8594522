// The program's standard output and standard error, made when first written
// to. Neither is a C++ stream: the first of those made builds the C++
// locale, which a run that prints a value has no use for, and a session that
// writes nothing outside its terminal makes neither output here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_out.h"

namespace nv {

// Text written to a descriptor with write(2): at once, or kept until
// Flush(), its end, or until kBuffered bytes are waiting. A write that fails
// leaves the output Failed() with the system's reason.
class DescriptorOut final : public TextOut {
 public:
  static constexpr std::size_t kBuffered = 4096;

  DescriptorOut(int fd, bool buffered) : fd_(fd), buffered_(buffered) {}
  ~DescriptorOut() override { Flush(); }

 protected:
  void Write(std::string_view text) override;
  void FlushWaiting() override;

 private:
  int fd_;
  bool buffered_;
  std::string waiting_;
};

// Standard output, buffered (see DescriptorOut).
TextOut& StandardOutput();

// Standard error, each output written at once; once a write there fails (a
// full disk, a file-size limit), that output and all that follow go to the
// controlling terminal instead (see LastWordBuffer).
TextOut& StandardError();

}  // namespace nv
