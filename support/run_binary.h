// Runs a program of the build in a directory, as a separate process, and
// brings back its exit status and what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nv::test {

struct BinaryRun {
  int status = -1;  // the exit status; 128 + the signal when a signal ended it
  std::string out, err;
};

// The program at path, run with args in directory, its standard input empty
// (not a terminal), killed after timeoutSeconds.
BinaryRun RunBinary(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& directory, unsigned timeoutSeconds = 20);

}  // namespace nv::test
