#include "platform/file_system.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/printable.h"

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

// Removes a temporary file when the scope ends unless released.
class TempGuard {
 public:
  explicit TempGuard(std::string path) : path_(std::move(path)) {}
  ~TempGuard() { Remove(); }
  TempGuard(const TempGuard&) = delete;
  TempGuard& operator=(const TempGuard&) = delete;
  void Remove() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
  }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

// A save failure whose message already says where the new text was kept.
class RescuedError : public FileError {
 public:
  using FileError::FileError;
};

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string NotRegular(mode_t mode) { return std::string("it is ") + KindOf(mode); }

// Refuses what is not a regular file, or is larger than a file may be.
void CheckReadable(const std::string& shown, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) throw FileError(shown, "could not be read (" + NotRegular(st.st_mode) + ")");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) {
    throw FileError(shown, "could not be read (it is " + std::to_string(st.st_size) + " bytes; the limit is " +
                               std::to_string(kMaxFileSize) + ")");
  }
}

FileStamp StampFrom(const struct stat& st) {
  FileStamp s;
  s.present = true;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

// Opens a regular file for reading without blocking: a FIFO or a device is
// refused after a stat, before it is opened, and checked again on the
// descriptor, in case the name was swapped in between.
int OpenForReading(const std::string& shown, const std::filesystem::path& path, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    throw FileError(shown, "could not be opened (" + ErrnoText(err) + ")", err);
  }
  CheckReadable(shown, st);
  FdGuard fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    const int err = errno;
    throw FileError(shown, "could not be opened (" + ErrnoText(err) + ")", err);
  }
  if (::fstat(fd.Get(), &st) != 0) {
    const int err = errno;
    throw FileError(shown, "could not be read (" + ErrnoText(err) + ")", err);
  }
  CheckReadable(shown, st);
  return fd.Release();
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The program's mark in the names of its temporary files: without it, a
// user's own hidden copy such as ".norva.ctl.backup" would look like the
// left-over of a killed save and be removed.
constexpr std::string_view kTempMark = ".nvman-";

// ".name.nvman-XXXXXX" beside the file.
std::string TempTemplate(const std::filesystem::path& target) {
  return (target.parent_path() / ("." + target.filename().string() + std::string(kTempMark) + "XXXXXX")).string();
}

bool IsTempCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Removes the temporary files of earlier saves of target that were killed
// before they could remove them. Only one copy of the program works in a
// directory at a time, so they cannot belong to a save in progress.
void RemoveStaleTemps(const std::filesystem::path& target) {
  const std::string prefix = "." + target.filename().string() + std::string(kTempMark);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool pattern = true;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) pattern = pattern && IsTempCharacter(name[i]);
    struct stat st {};
    if (pattern && ::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
  }
}

// Makes a rename in the directory durable; a failure here loses nothing already written.
void SyncDirectory(const std::filesystem::path& dir) {
  FdGuard fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() >= 0) ::fsync(fd.Get());
}

}  // namespace

// The message may name outside files (a name of the directory, TMPDIR): shown
// as printable text.
FileError::FileError(std::string file, std::string reason, int err)
    : std::runtime_error(Printable(file + ": " + reason)),
      file_(std::move(file)),
      reason_(std::move(reason)),
      errno_(err) {}

std::string FileSystem::ReadFileAndStamp(std::string_view name, FileStamp& stamp) {
  stamp = {};
  return ReadFile(name);
}

FileStamp FileSystem::StampOf(std::string_view) { return {}; }

std::string FileSystem::NameOnDisk(std::string_view name) { return std::string(name); }

SaveOutcome FileSystem::SaveKeepingBackup(std::string_view name, std::string_view contents) {
  ReplaceFile(name, contents);
  SaveOutcome out;
  out.name = name;
  return out;
}

std::filesystem::path DefaultRescueDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return (tmp && *tmp) ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
}

struct DirectoryFileSystem::Target {
  std::filesystem::path path;  // the file itself, a symlink followed
  bool existed = false;
  struct stat st {};
};

DirectoryFileSystem::DirectoryFileSystem(std::filesystem::path directory, std::filesystem::path rescueDirectory)
    : directory_(std::move(directory)), rescueDirectory_(std::move(rescueDirectory)) {}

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

bool DirectoryFileSystem::Exists(std::string_view name) {
  if (name.empty()) return false;
  struct stat st {};
  return ::stat((directory_ / Resolve(name)).c_str(), &st) == 0;
}

std::string DirectoryFileSystem::ReadWhole(const std::string& shown, const std::filesystem::path& path,
                                           FileStamp* stamp) {
  struct stat st {};
  FdGuard fd(OpenForReading(shown, path, st));
  if (stamp) *stamp = StampFrom(st);
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throw FileError(shown, "could not be read (" + ErrnoText(err) + ")", err);
    }
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
    // A file that grows while it is read is held to the limit too.
    if (data.size() > kMaxFileSize) {
      throw FileError(shown, "could not be read (it is more than " + std::to_string(kMaxFileSize) +
                                 " bytes; the limit is " + std::to_string(kMaxFileSize) + ")");
    }
  }
  return data;
}

std::string DirectoryFileSystem::ReadFile(std::string_view name) {
  const std::string shown = Resolve(name);
  return ReadWhole(shown, directory_ / shown, nullptr);
}

std::string DirectoryFileSystem::ReadFileAndStamp(std::string_view name, FileStamp& stamp) {
  const std::string shown = Resolve(name);
  return ReadWhole(shown, directory_ / shown, &stamp);
}

FileStamp DirectoryFileSystem::StampOf(std::string_view name) {
  struct stat st {};
  if (::stat((directory_ / Resolve(name)).c_str(), &st) != 0) return {};
  return StampFrom(st);
}

std::string DirectoryFileSystem::ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) {
  const std::string shown = Resolve(name);
  struct stat st {};
  FdGuard fd(OpenForReading(shown, directory_ / shown, st));
  std::string data(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::pread(fd.Get(), data.data() + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throw FileError(shown, "could not be read (" + ErrnoText(err) + ")", err);
    }
    if (got == 0) break;  // the rest lies behind the end of the file: zero bytes
    done += static_cast<std::size_t>(got);
  }
  return data;
}

void DirectoryFileSystem::CreateIfMissing(std::string_view name) {
  if (Exists(name)) return;
  const std::string shown(name);
  // O_EXCL: whatever appeared under the name meanwhile (a FIFO, say) is left alone, not opened.
  FdGuard fd(::open((directory_ / shown).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0666));
  if (fd.Get() < 0) {
    if (errno == EEXIST) return;
    const int err = errno;
    throw FileError(shown, "could not be created (" + ErrnoText(err) + ")", err);
  }
  if (::close(fd.Release()) != 0) {
    const int err = errno;
    throw FileError(shown, "could not be created (" + ErrnoText(err) + ")", err);
  }
}

int DirectoryFileSystem::CreateTemp(std::string& pathTemplate) { return ::mkstemp(pathTemplate.data()); }

int DirectoryFileSystem::OpenForWriting(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

ssize_t DirectoryFileSystem::WriteSome(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

int DirectoryFileSystem::Truncate(int fd, off_t size) { return ::ftruncate(fd, size); }

int DirectoryFileSystem::Flush(int fd) { return ::fsync(fd); }

int DirectoryFileSystem::CloseFile(int fd) { return ::close(fd); }

int DirectoryFileSystem::RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int DirectoryFileSystem::WriteAll(int fd, std::string_view contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t put = WriteSome(fd, contents.data() + done, contents.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

DirectoryFileSystem::Target DirectoryFileSystem::ExamineForWriting(const std::string& shown) const {
  Target t;
  t.path = directory_ / shown;
  // A link is followed, so that the file it points to is replaced, not the link.
  std::error_code ec;
  if (std::filesystem::is_symlink(t.path, ec)) {
    std::filesystem::path real = std::filesystem::canonical(t.path, ec);
    if (!ec) t.path = real;
  }
  if (::stat(t.path.c_str(), &t.st) != 0) {
    const int err = errno;
    if (err != ENOENT) throw FileError(shown, "could not be written (" + ErrnoText(err) + ")", err);
    return t;
  }
  t.existed = true;
  if (!S_ISREG(t.st.st_mode)) throw FileError(shown, "could not be written (" + NotRegular(t.st.st_mode) + ")");
  // A file with no write bit for anyone is write-protected, also for root.
  if ((t.st.st_mode & 0222) == 0) throw FileError(shown, "could not be written (write-protected)");
  // Renaming over a file needs only a writable directory; a file that may not
  // be written (someone else's) stays as it is, as it would if it were opened
  // for writing.
  if (::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) {
    const int err = errno;
    throw FileError(shown, "could not be written (" + ErrnoText(err) + ")", err);
  }
  return t;
}

std::string DirectoryFileSystem::WriteTemp(const std::string& shown, std::string pathTemplate,
                                           std::string_view contents, mode_t mode, const struct stat* owner) {
  const int rawFd = CreateTemp(pathTemplate);
  if (rawFd < 0) {
    const int err = errno;
    throw FileError(shown, "could not be written (" + ErrnoText(err) + ")", err);
  }
  FdGuard fd(rawFd);
  auto fail = [&](const char* step, int err) {
    ::unlink(pathTemplate.c_str());
    throw FileError(shown, std::string(step) + " (" + ErrnoText(err) + ")", err);
  };
  if (::fchmod(fd.Get(), mode) != 0) fail("could not be written", errno);
  if (owner && ::fchown(fd.Get(), owner->st_uid, owner->st_gid) != 0) {
    // Only root may give a file away; an ordinary user keeps his own file.
  }
  if (const int err = WriteAll(fd.Get(), contents)) fail("could not be written", err);
  if (Flush(fd.Get()) != 0) fail("could not be written to disk", errno);
  if (CloseFile(fd.Release()) != 0) fail("could not be written", errno);
  return pathTemplate;
}

void DirectoryFileSystem::Replace(const std::string& shown, std::string_view contents, const struct stat* like) {
  const Target t = ExamineForWriting(shown);
  RemoveStaleTemps(t.path);
  // The new file gets the old one's permission bits (and owner, where allowed),
  // or those of like; a new file the usual ones for the user's umask.
  const struct stat* model = like ? like : t.existed ? &t.st : nullptr;
  const mode_t mode = model ? (model->st_mode & 07777) : NewFileMode();
  const std::string temp = WriteTemp(shown, TempTemplate(t.path), contents, mode, model);
  TempGuard guard(temp);
  if (RenameFile(temp, t.path.string()) != 0) {
    const int err = errno;
    throw FileError(shown, "could not be replaced (" + ErrnoText(err) + ")", err);
  }
  guard.Release();
  SyncDirectory(t.path.parent_path());
}

void DirectoryFileSystem::ReplaceFile(std::string_view name, std::string_view contents) {
  Replace(Resolve(name), contents, nullptr);
}

std::string DirectoryFileSystem::WriteRescue(const std::string& shown, std::string_view contents) {
  return WriteTemp(rescueDirectory_.string(), (rescueDirectory_ / ("nvman-" + shown + "-XXXXXX")).string(),
                   contents, 0600, nullptr);
}

SaveOutcome DirectoryFileSystem::Save(const std::string& shown, std::string_view contents) {
  SaveOutcome out;
  out.name = shown;
  const Target t = ExamineForWriting(shown);
  RemoveStaleTemps(t.path);
  // The backup is the file as it is now, which may not be what was read at start.
  std::string old;
  if (t.existed) old = ReadWhole(shown, t.path, &out.replaced);
  const mode_t mode = t.existed ? (t.st.st_mode & 07777) : NewFileMode();

  std::string temp;
  try {
    temp = WriteTemp(shown, TempTemplate(t.path), contents, mode, t.existed ? &t.st : nullptr);
  } catch (const FileError& e) {
    // No file may be created in the directory; the file itself may still be writable.
    if (t.existed && (e.Errno() == EACCES || e.Errno() == EPERM)) {
      return SaveInPlace(shown, t, contents, old, out, "no file could be created beside it (" +
                                                           ErrnoText(e.Errno()) + ")");
    }
    throw;
  }
  TempGuard guard(temp);
  if (t.existed) {
    out.backup = Resolve(shown + ".bak");
    Replace(out.backup, old, &t.st);
  }
  if (RenameFile(temp, t.path.string()) != 0) {
    const int err = errno;
    // A sticky directory, another user's directory entry, a file mounted over.
    if (t.existed && (err == EACCES || err == EPERM || err == EBUSY)) {
      guard.Remove();
      return SaveInPlace(shown, t, contents, old, out,
                         "the new file could not be renamed over it (" + ErrnoText(err) + ")");
    }
    throw FileError(shown, "could not be replaced (" + ErrnoText(err) + ")", err);
  }
  guard.Release();
  SyncDirectory(t.path.parent_path());
  return out;
}

SaveOutcome DirectoryFileSystem::SaveInPlace(const std::string& shown, const Target& t, std::string_view contents,
                                             const std::string& old, SaveOutcome out, const std::string& why) {
  // The new text is safe on disk before the old file is touched, so that a
  // failure midway loses nothing.
  std::string rescue;
  try {
    rescue = WriteRescue(shown, contents);
  } catch (const FileError& r) {
    throw RescuedError(shown, "could not be written (" + why +
                                  "), and the text that was to be saved could not be kept in " + r.File() + " (" +
                                  r.Reason() + "), so it was not written in place either");
  }
  if (out.backup.empty()) {
    try {
      out.backup = WriteTemp(rescueDirectory_.string(),
                             (rescueDirectory_ / ("nvman-" + shown + ".bak-XXXXXX")).string(), old, 0600, nullptr);
    } catch (const FileError& b) {
      throw RescuedError(shown, "could not be written (" + why + "), and no backup could be made in " + b.File() +
                                    " (" + b.Reason() + "); the text that was to be saved is in " + rescue);
    }
  }
  try {
    WriteInPlace(shown, t, contents);
  } catch (const FileError& w) {
    throw RescuedError(shown, w.Reason() + " while being written in place (" + why + "); the file as it was is in " +
                                  out.backup + ", the text that was to be saved is in " + rescue);
  }
  ::unlink(rescue.c_str());
  out.inPlace = true;
  out.inPlaceReason = why;
  return out;
}

namespace {

// Holds back every signal that can be held, but the program's own faults,
// for as long as it lives. A file written in place is neither the old text nor
// the new one until the write is over; an ending signal (Ctrl-C, a hang-up)
// must not stop it there. The signal strikes as soon as the write is done.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    ::sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) ::sigdelset(&all, fault);
    ::pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

void DirectoryFileSystem::WriteInPlace(const std::string& shown, const Target& t, std::string_view contents) {
  const SignalsHeld held;
  const int rawFd = OpenForWriting(t.path.string());
  if (rawFd < 0) {
    const int err = errno;
    throw FileError(shown, "could not be opened (" + ErrnoText(err) + ")", err);
  }
  FdGuard fd(rawFd);
  struct stat now {};
  if (::fstat(fd.Get(), &now) != 0 || now.st_dev != t.st.st_dev || now.st_ino != t.st.st_ino) {
    throw FileError(shown, "was replaced by another file");
  }
  if (const int err = WriteAll(fd.Get(), contents)) {
    throw FileError(shown, "could not be written (" + ErrnoText(err) + ")", err);
  }
  if (Truncate(fd.Get(), static_cast<off_t>(contents.size())) != 0) {
    const int err = errno;
    throw FileError(shown, "could not be cut to its new length (" + ErrnoText(err) + ")", err);
  }
  if (Flush(fd.Get()) != 0) {
    const int err = errno;
    throw FileError(shown, "could not be written to disk (" + ErrnoText(err) + ")", err);
  }
  if (CloseFile(fd.Release()) != 0) {
    const int err = errno;
    throw FileError(shown, "could not be written (" + ErrnoText(err) + ")", err);
  }
}

SaveOutcome DirectoryFileSystem::SaveKeepingBackup(std::string_view name, std::string_view contents) {
  const std::string shown = Resolve(name);
  try {
    return Save(shown, contents);
  } catch (const RescuedError&) {
    throw;
  } catch (const FileError& e) {
    // Whatever went wrong, the old file is as it was; the session's work is kept apart.
    std::string rescue;
    try {
      rescue = WriteRescue(shown, contents);
    } catch (const FileError& r) {
      throw RescuedError(e.File(), e.Reason() + "; the text that was to be saved could not be kept in " + r.File() +
                                       " either (" + r.Reason() + ")",
                         e.Errno());
    }
    throw RescuedError(e.File(), e.Reason() + "; the text that was to be saved is in " + rescue, e.Errno());
  }
}

}  // namespace nv
