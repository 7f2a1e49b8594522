// The program's standard output and standard error as C++ streams, made when
// first written to. std::cout and std::cerr are made, with the C++ locale they
// need, at the start of every program that includes <iostream>, whether it
// writes to them or not: a session that writes nothing outside its terminal
// makes neither stream here.
#pragma once

#include <ostream>

namespace nv {

// Standard output, kept until flush() or the program's end, or until a few
// KiB are waiting. A write that fails sets the stream's badbit and leaves the
// reason in errno.
std::ostream& StandardOutput();

// Standard error, each output written at once; once a write there fails (a
// full disk, a file-size limit), that output and all that follow go to the
// controlling terminal instead (see LastWordBuffer).
std::ostream& StandardError();

}  // namespace nv
