// The program's standard output and standard error on Windows, through the C
// library's streams (which BinaryStandardStreams sets to pass bytes as they
// are), made when first written to. Neither is a C++ stream: the first of
// those made builds the C++ locale, which a run that prints a value has no
// use for.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/text_out.h"

namespace nv {

// Text written to a C library stream; flushed after each text where
// flushEach (standard error), else at Flush() and at the program's end. A
// write that fails leaves the output Failed() with errno's reason.
class StdioOut final : public TextOut {
 public:
  StdioOut(std::FILE* file, bool flushEach) : file_(file), flushEach_(flushEach) {}
  ~StdioOut() override { Flush(); }

 protected:
  void Write(std::string_view text) override;
  void FlushWaiting() override;

 private:
  std::FILE* file_;
  bool flushEach_;
};

// Standard output, kept by the C library until Flush() or the program's end.
TextOut& StandardOutput();
// Standard error, each text written at once.
TextOut& StandardError();

}  // namespace nv
