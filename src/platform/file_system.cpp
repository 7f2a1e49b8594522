#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nv {
namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Closes a descriptor when the scope ends unless released.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int Get() const { return fd_; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace

FileError::FileError(std::string file, std::string reason)
    : std::runtime_error(file + ": " + reason), file_(std::move(file)), reason_(std::move(reason)) {}

std::vector<std::string> SplitTextLines(std::string_view data) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t lf = data.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.emplace_back(data.substr(start));
      break;
    }
    std::size_t end = lf;
    if (end > start && data[end - 1] == '\r') --end;
    lines.emplace_back(data.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

DirectoryFileSystem::DirectoryFileSystem(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

std::string DirectoryFileSystem::Resolve(std::string_view name) const {
  std::error_code ec;
  if (std::filesystem::exists(directory_ / std::string(name), ec)) return std::string(name);
  std::string found;
  for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameNameIgnoringCase(entry, name) && (found.empty() || entry < found)) found = entry;
  }
  return found.empty() ? std::string(name) : found;
}

std::filesystem::path DirectoryFileSystem::PathOf(std::string_view name) const {
  return directory_ / Resolve(name);
}

bool DirectoryFileSystem::Exists(std::string_view name) {
  if (name.empty()) return false;
  struct stat st {};
  return ::stat(PathOf(name).c_str(), &st) == 0;
}

std::string DirectoryFileSystem::ReadFile(std::string_view name) {
  const std::string shown = Resolve(name);
  FdGuard fd(::open((directory_ / shown).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw FileError(shown, "could not be opened (" + ErrnoText(errno) + ")");
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(shown, "could not be read (" + ErrnoText(errno) + ")");
    }
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  return data;
}

std::string DirectoryFileSystem::ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) {
  const std::string shown = Resolve(name);
  FdGuard fd(::open((directory_ / shown).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw FileError(shown, "could not be opened (" + ErrnoText(errno) + ")");
  std::string data(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::pread(fd.Get(), data.data() + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(shown, "could not be read (" + ErrnoText(errno) + ")");
    }
    if (got == 0) break;  // the rest lies behind the end of the file: zero bytes
    done += static_cast<std::size_t>(got);
  }
  return data;
}

void DirectoryFileSystem::CreateIfMissing(std::string_view name) {
  if (Exists(name)) return;
  const std::string shown(name);
  FdGuard fd(::open((directory_ / shown).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (fd.Get() < 0) throw FileError(shown, "could not be created (" + ErrnoText(errno) + ")");
  if (::close(fd.Release()) != 0) throw FileError(shown, "could not be created (" + ErrnoText(errno) + ")");
}

int DirectoryFileSystem::CreateTemp(std::string& pathTemplate) { return ::mkstemp(pathTemplate.data()); }

ssize_t DirectoryFileSystem::WriteSome(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

int DirectoryFileSystem::Flush(int fd) { return ::fsync(fd); }

int DirectoryFileSystem::CloseFile(int fd) { return ::close(fd); }

int DirectoryFileSystem::RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

void DirectoryFileSystem::ReplaceFile(std::string_view name, std::string_view contents) {
  const std::string shown = Resolve(name);
  std::filesystem::path target = directory_ / shown;

  // A link is followed, so that the file it points to is replaced, not the link.
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    std::filesystem::path real = std::filesystem::canonical(target, ec);
    if (!ec) target = real;
  }

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) throw FileError(shown, "could not be written (it is a directory)");
  // Renaming over a file needs only a writable directory; a file that may not
  // be written (write-protected, or someone else's) stays as it is, as it
  // would if it were opened for writing.
  if (existed && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    throw FileError(shown, "could not be written (" + ErrnoText(errno) + ")");
  }

  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int rawFd = CreateTemp(temp);
  if (rawFd < 0) throw FileError(shown, "could not be written (" + ErrnoText(errno) + ")");
  FdGuard fd(rawFd);

  auto fail = [&](const char* step, int err) {
    ::unlink(temp.c_str());
    throw FileError(shown, std::string(step) + " (" + ErrnoText(err) + ")");
  };

  // The new file gets the old one's permission bits (and owner, where allowed);
  // a new file the usual ones for the user's umask.
  if (existed) {
    if (::fchmod(fd.Get(), old.st_mode & 07777) != 0) fail("could not be written", errno);
    if (::fchown(fd.Get(), old.st_uid, old.st_gid) != 0) {
      // Only root may give a file away; an ordinary user keeps his own file.
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd.Get(), 0666 & ~mask) != 0) fail("could not be written", errno);
  }

  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t put = WriteSome(fd.Get(), contents.data() + done, contents.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail("could not be written", errno);
    }
    if (put == 0) fail("could not be written", ENOSPC);
    done += static_cast<std::size_t>(put);
  }
  if (Flush(fd.Get()) != 0) fail("could not be written to disk", errno);
  if (CloseFile(fd.Release()) != 0) fail("could not be written", errno);
  if (RenameFile(temp, target.string()) != 0) fail("could not be replaced", errno);

  // Make the rename itself durable; a failure here loses nothing already written.
  FdGuard dir(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
}

}  // namespace nv
