// The files of a scratch directory whose saves can be made to fail at any of
// their system calls, for the tests of what a failed save leaves behind.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "posix/directory_file_system.h"

namespace nv::test {

class FaultyFiles : public DirectoryFileSystem {
 public:
  enum class Step { Create, Open, Write, Truncate, Flush, Close, Rename, Link, Mode, Owner, FlushDirectory };
  struct Call {
    Step step;
    // The name of the file created (as asked for, XXXXXX and all), opened,
    // renamed over or linked to; empty for the others.
    std::string name;
  };

  // Writes are cut short to chunk bytes, so that a save takes many of them. A
  // failed save keeps its rescue file in rescueDirectory.
  FaultyFiles(const std::filesystem::path& dir, const std::filesystem::path& rescueDirectory,
              std::size_t chunk = std::numeric_limits<std::size_t>::max())
      : DirectoryFileSystem(dir, rescueDirectory), chunk_(chunk) {}

  // Every call of step fails with the error a full or broken disk gives it:
  // creating and opening EACCES, writing ENOSPC after half the bytes went
  // out, cutting, flushing and closing EIO (the descriptor closed all the
  // same), renaming EXDEV; linking, changing the mode or the owner EPERM (a
  // file system without hard links or permissions), flushing a directory EIO.
  void FailEvery(Step step) { failStep_ = step; }
  // Only call number n, counted from 0 over the object's life, fails, with
  // error; a write failing with 0 writes nothing.
  void FailCall(int n, int error) {
    failCall_ = n;
    error_ = error;
  }
  // Every rename over a file of this name fails with EBUSY, as over a file
  // mounted there (each name given counts).
  void MountOver(std::string name) { mountedOver_.push_back(std::move(name)); }

  // Every system call of the saves so far, in order.
  std::vector<Call> calls;

 protected:
  int CreateTemp(int directory, std::string& name, mode_t mode) override;
  int OpenForWriting(int directory, const std::string& name) override;
  ssize_t WriteSome(int fd, const char* data, std::size_t size) override;
  int Truncate(int fd, off_t size) override;
  int Flush(int fd) override;
  int CloseFile(int fd) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int LinkFile(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) override;
  int RenameFile(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) override;
  int FlushDirectory(int directory) override;

 private:
  // The error this call fails with, or none.
  std::optional<int> Fault(Step step, int usualError, const std::string& name = {});

  std::size_t chunk_;
  std::optional<Step> failStep_;
  int failCall_ = -1;
  int error_ = 0;
  std::vector<std::string> mountedOver_;
};

}  // namespace nv::test
