#include "support/faulty_files.h"

#include <algorithm>
#include <cerrno>

namespace nv::test {

std::optional<int> FaultyFiles::Fault(Step step, int usualError) {
  calls.push_back(step);
  if (failStep_ == step) return usualError;
  if (static_cast<int>(calls.size()) - 1 == failCall_) return error_;
  return std::nullopt;
}

int FaultyFiles::CreateTemp(std::string& pathTemplate) {
  if (const auto e = Fault(Step::Create, EACCES)) return errno = *e, -1;
  return DirectoryFileSystem::CreateTemp(pathTemplate);
}

ssize_t FaultyFiles::WriteSome(int fd, const char* data, std::size_t size) {
  if (failStep_ == Step::Write) {
    calls.push_back(Step::Write);
    // Half the bytes go out before the disk is full.
    DirectoryFileSystem::WriteSome(fd, data, size / 2);
    return errno = ENOSPC, -1;
  }
  if (const auto e = Fault(Step::Write, ENOSPC)) {
    if (*e == 0) return 0;
    return errno = *e, -1;
  }
  return DirectoryFileSystem::WriteSome(fd, data, std::min(size, chunk_));
}

int FaultyFiles::Flush(int fd) {
  if (const auto e = Fault(Step::Flush, EIO)) return errno = *e, -1;
  return DirectoryFileSystem::Flush(fd);
}

int FaultyFiles::CloseFile(int fd) {
  const int closed = DirectoryFileSystem::CloseFile(fd);  // the descriptor is gone either way
  if (const auto e = Fault(Step::Close, EIO)) return errno = *e, -1;
  return closed;
}

int FaultyFiles::RenameFile(const std::string& from, const std::string& to) {
  if (const auto e = Fault(Step::Rename, EXDEV)) return errno = *e, -1;
  return DirectoryFileSystem::RenameFile(from, to);
}

}  // namespace nv::test
