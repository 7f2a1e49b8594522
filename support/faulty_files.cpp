/*
 * Stands between the code that saves files and the real directory, so that a test can make chosen
 * system calls fail. The overrides ask Fault, which logs the call and says whether it must fail;
 * if so they set errno and return -1, otherwise the base class does the work.
 */
#include "support/faulty_files.h"

#include <algorithm>
#include <cerrno>

namespace nv::test {

std::optional<int> FaultyFiles::Fault(Step step, int usualError, const std::string& name) {
  // Logged before anything is decided, so failed calls count too. The newest call's number is the
  // size less one: after two earlier calls the size is 3 and this is call 2.
  calls.push_back({step, name});
  if (failStep_ == step) return usualError;
  if (static_cast<int>(calls.size()) - 1 == failCall_) return error_;
  return std::nullopt;
}

int FaultyFiles::CreateTemp(int directory, std::string& name, mode_t mode) {
  if (const auto e = Fault(Step::Create, EACCES, name)) return errno = *e, -1;
  return DirectoryFileSystem::CreateTemp(directory, name, mode);
}

int FaultyFiles::OpenForWriting(int directory, const std::string& name) {
  if (const auto e = Fault(Step::Open, EACCES, name)) return errno = *e, -1;
  return DirectoryFileSystem::OpenForWriting(directory, name);
}

ssize_t FaultyFiles::WriteSome(int fd, const char* data, std::size_t size) {
  // Skips Fault, so it logs the call itself. errno is set after the real write, which may change
  // it.
  if (failStep_ == Step::Write) {
    calls.push_back({Step::Write, {}});
    // Half the bytes go out before the disk is full.
    DirectoryFileSystem::WriteSome(fd, data, size / 2);
    return errno = ENOSPC, -1;
  }
  if (const auto e = Fault(Step::Write, ENOSPC)) {
    // An error of 0 stands for a write that takes no bytes, so errno is left alone.
    if (*e == 0) return 0;
    return errno = *e, -1;
  }
  // With chunk_ 4, writing 10 bytes takes calls of 4, 4 and 2.
  return DirectoryFileSystem::WriteSome(fd, data, std::min(size, chunk_));
}

int FaultyFiles::Truncate(int fd, off_t size) {
  if (const auto e = Fault(Step::Truncate, EIO)) return errno = *e, -1;
  return DirectoryFileSystem::Truncate(fd, size);
}

int FaultyFiles::Flush(int fd) {
  if (const auto e = Fault(Step::Flush, EIO)) return errno = *e, -1;
  return DirectoryFileSystem::Flush(fd);
}

int FaultyFiles::CloseFile(int fd) {
  // The result is kept because a fault below replaces it only after the real close.
  const int closed = DirectoryFileSystem::CloseFile(fd);  // the descriptor is gone either way
  if (const auto e = Fault(Step::Close, EIO)) return errno = *e, -1;
  return closed;
}

int FaultyFiles::ChangeMode(int fd, mode_t mode) {
  if (const auto e = Fault(Step::Mode, EPERM)) return errno = *e, -1;
  return DirectoryFileSystem::ChangeMode(fd, mode);
}

int FaultyFiles::ChangeOwner(int fd, uid_t owner, gid_t group) {
  if (const auto e = Fault(Step::Owner, EPERM)) return errno = *e, -1;
  return DirectoryFileSystem::ChangeOwner(fd, owner, group);
}

int FaultyFiles::LinkFile(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) {
  if (const auto e = Fault(Step::Link, EPERM, to)) return errno = *e, -1;
  return DirectoryFileSystem::LinkFile(fromDirectory, from, toDirectory, to);
}

int FaultyFiles::RenameFile(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) {
  if (const auto e = Fault(Step::Rename, EXDEV, to)) return errno = *e, -1;
  // Checked after Fault, so a refused rename is logged too. Only the target's name is compared,
  // not its directory.
  if (std::find(mountedOver_.begin(), mountedOver_.end(), to) != mountedOver_.end()) return errno = EBUSY, -1;
  return DirectoryFileSystem::RenameFile(fromDirectory, from, toDirectory, to);
}

int FaultyFiles::FlushDirectory(int directory) {
  if (const auto e = Fault(Step::FlushDirectory, EIO)) return errno = *e, -1;
  return DirectoryFileSystem::FlushDirectory(directory);
}

}  // namespace nv::test
