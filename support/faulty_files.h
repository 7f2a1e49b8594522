// The files of a scratch directory whose saves can be made to fail at any of
// their system calls, for the tests of what a failed save leaves behind.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace nv::test {

class FaultyFiles : public DirectoryFileSystem {
 public:
  enum class Step { Create, Write, Flush, Close, Rename };

  // Writes are cut short to chunk bytes, so that a save takes many of them.
  explicit FaultyFiles(const std::filesystem::path& dir, std::size_t chunk = std::numeric_limits<std::size_t>::max())
      : DirectoryFileSystem(dir), chunk_(chunk) {}

  // Every call of step fails with the error a full or broken disk gives it:
  // creating EACCES, writing ENOSPC after half the bytes went out, flushing
  // and closing EIO (the descriptor closed all the same), renaming EXDEV.
  void FailEvery(Step step) { failStep_ = step; }
  // Only call number n, counted from 0 over the object's life, fails, with
  // error; a write failing with 0 writes nothing.
  void FailCall(int n, int error) {
    failCall_ = n;
    error_ = error;
  }

  // Every system call of the saves so far, in order.
  std::vector<Step> calls;

 protected:
  int CreateTemp(std::string& pathTemplate) override;
  ssize_t WriteSome(int fd, const char* data, std::size_t size) override;
  int Flush(int fd) override;
  int CloseFile(int fd) override;
  int RenameFile(const std::string& from, const std::string& to) override;

 private:
  // The error this call fails with, or none.
  std::optional<int> Fault(Step step, int usualError);

  std::size_t chunk_;
  std::optional<Step> failStep_;
  int failCall_ = -1;
  int error_ = 0;
};

}  // namespace nv::test
