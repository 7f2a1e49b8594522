#include "posix/directory_file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/printable.h"
#include "posix/directory_file_system_parts.h"
#include "posix/file_kind.h"

namespace nv {

// ---- shared pieces ----------------------------------------------------------

namespace files {

std::string ErrnoText(int err) { return std::strerror(err); }

void Fail(const std::string& shown, const char* what, int err) {
  throw FileError(shown, std::string(what) + " (" + ErrnoText(err) + ")", err);
}

std::string NotRegular(mode_t mode) { return std::string("it is ") + FileKind(mode); }

FileStamp StampFrom(const struct stat& st) {
  FileStamp s;
  s.present = true;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

std::string Upper(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string TempTemplate(const std::string& name) { return "." + name + std::string(kTempMark) + "XXXXXX"; }

void FillTemplate(std::string& name) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t kCount = sizeof kLetters - 1;
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // No random bytes at hand: the clock does, since O_EXCL keeps names apart anyway.
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(::getpid()) << 20) ^
                             static_cast<unsigned long long>(now.tv_sec);
    for (unsigned char& r : random) r = static_cast<unsigned char>(mix), mix = mix * 6364136223846793005ULL + 1;
  }
  if (name.size() < 6) return;
  for (std::size_t i = 0; i < 6; ++i) name[name.size() - 6 + i] = kLetters[random[i] % kCount];
}

std::string PathShown(const std::filesystem::path& directory, const std::string& name) {
  return Printable((directory / name).string());
}

std::string LinksShown(const Way& way) {
  std::string shown;
  for (const std::string& link : way.links) shown += (shown.empty() ? "'" : " then '") + Printable(link) + "'";
  return shown;
}

}  // namespace files

using files::ErrnoText;
using files::Fail;
using files::NotRegular;
using files::StampFrom;

namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// Refuses what is not a regular file, or is larger than a file may be.
void CheckReadable(const std::string& shown, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) throw FileError(shown, "could not be read (" + NotRegular(st.st_mode) + ")");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) {
    throw FileError(shown, "could not be read (it is " + std::to_string(st.st_size) + " bytes; the limit is " +
                               std::to_string(kMaxFileSize) + ")");
  }
}

// Opens the regular file at the end of route for reading, without blocking
// and without following a link put there since: a FIFO or a device is refused
// before it is opened, and checked again on the descriptor.
Descriptor OpenAlong(const std::string& shown, const Route& route, struct stat& st) {
  if (!route.exists) Fail(shown, "could not be opened", ENOENT);
  CheckReadable(shown, route.st);
  Descriptor fd(::openat(route.directory, route.way.name.c_str(),
                         O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.Valid()) Fail(shown, "could not be opened", errno);
  if (::fstat(fd.Get(), &st) != 0) Fail(shown, "could not be read", errno);
  CheckReadable(shown, st);
  return fd;
}

std::string ReadAll(const std::string& shown, int fd) {
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(shown, "could not be read", errno);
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

bool IsTempCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Why a name no longer leads the way it did: for a refused write.
std::string WayChanged(const Way& before, const Way& now) {
  const std::string nothing = "; nothing was written there";
  if (before.links.empty()) return "has become a link to " + files::LinksShown(now) + " since nvman read it" + nothing;
  if (now.links.empty()) {
    return "is no longer the link to " + files::LinksShown(before) + " that nvman read it through" + nothing;
  }
  if (now.links != before.links) {
    return "now leads to " + files::LinksShown(now) + ", not to " + files::LinksShown(before) +
           " as when nvman read it" + nothing;
  }
  return "is still a link to " + files::LinksShown(now) +
         ", but that now leads to another file's place than when nvman read it" + nothing;
}

}  // namespace

std::filesystem::path DefaultRescueDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return (tmp && *tmp) ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
}

// ---- the directory and its names --------------------------------------------

DirectoryFileSystem::DirectoryFileSystem(std::filesystem::path directory, std::filesystem::path rescueDirectory)
    : directory_(std::move(directory)), rescueDirectory_(std::move(rescueDirectory)) {
  dir_ = OpenDirectory(AT_FDCWD, directory_.string());
  struct stat st {};
  if (!dir_.Valid()) {
    dirError_ = errno;
  } else if (::fstat(dir_.Get(), &st) == 0) {
    dirId_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }
}

int DirectoryFileSystem::Dir() const {
  if (!dir_.Valid()) Fail(Printable(directory_.string()), "could not be opened", dirError_);
  return dir_.Get();
}

std::string DirectoryFileSystem::Resolve(std::string_view name) const {
  const std::string given(name);
  struct stat st {};
  if (!dir_.Valid()) return given;
  if (::fstatat(dir_.Get(), given.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    Spelled(given);
    return given;
  }
  return OtherSpelling(given, nullptr);
}

// Where the name is not there as given: the spelling last seen of it, while
// it is still there, else the directory's entry that matches it case-blind
// (the first in byte order), else the name as given. seen, where given, gets
// what is there under the spelling found when that was looked at (not
// followed), and stays empty otherwise.
std::string DirectoryFileSystem::OtherSpelling(const std::string& given, struct stat* seen) const {
  struct stat st {};
  if (const auto last = spellings_.find(files::Upper(given));
      last != spellings_.end() && last->second != given &&
      ::fstatat(dir_.Get(), last->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (seen != nullptr) *seen = st;
    return last->second;
  }
  std::vector<std::string> own;
  const std::vector<std::string>* names = Names(dir_.Get(), own);
  if (names == nullptr) return given;
  std::string found;
  for (const std::string& entry : *names) {
    if (SameNameIgnoringCase(entry, given) && (found.empty() || entry < found)) found = entry;
  }
  if (found.empty()) return given;
  Spelled(found);
  return found;
}

const std::vector<std::string>* DirectoryFileSystem::Names(int directory, std::vector<std::string>& own) const {
  const bool data = directory == dir_.Get();
  const std::vector<std::string>* names = nullptr;
  if (!listOnce_ || !data) {
    names = NamesIn(directory, own) ? &own : nullptr;
  } else {
    if (!listed_) listed_ = NamesIn(directory, listing_);
    names = listed_ ? &listing_ : nullptr;
  }
  if (data && names != nullptr) {
    folded_.clear();
    for (const std::string& entry : *names) {
      auto [at, fresh] = folded_.emplace(files::Upper(entry), entry);
      if (!fresh && entry < at->second) at->second = entry;
    }
    indexed_ = true;
  }
  return names;
}

// The backup is not worth a listing of the directory, which grows with
// every file beside the control file: the spellings a backup has are tried
// by name (this program's, and the upper- and lower-case ones DOS tools
// make), then the spelling last seen, then the directory's listing of this
// run where there was one.
std::string DirectoryFileSystem::BackupName(const std::string& shown) const {
  const std::string given = shown + ".bak";
  if (!dir_.Valid()) return given;
  std::string lower = shown;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  struct stat st {};
  for (const std::string& tried :
       {given, shown + ".BAK", files::Upper(shown) + ".BAK", files::Upper(shown) + ".bak", lower + ".bak"}) {
    if (::fstatat(dir_.Get(), tried.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      Spelled(tried);
      return tried;
    }
  }
  if (const auto last = spellings_.find(files::Upper(given));
      last != spellings_.end() && ::fstatat(dir_.Get(), last->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    return last->second;
  }
  if (const auto found = folded_.find(files::Upper(given));
      indexed_ && found != folded_.end() &&
      ::fstatat(dir_.Get(), found->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    Spelled(found->second);
    return found->second;
  }
  return given;
}

void DirectoryFileSystem::Spelled(const std::string& name) const { spellings_[files::Upper(name)] = name; }

int DirectoryFileSystem::Follow(const std::string& name, Route& route) const {
  return FollowName(Dir(), name, route, dir_.Valid() ? &dirId_ : nullptr);
}

// Resolve and FollowName in one: the name as given is looked up once, and only
// where nothing is there under it is another spelling looked for.
int DirectoryFileSystem::Locate(std::string_view name, std::string& shown, Route& route) const {
  shown = std::string(name);
  const int err = Follow(shown, route);
  if (err != 0 || route.exists || !route.way.links.empty()) {
    if (err == 0) Spelled(shown);
    return err;
  }
  const std::string other = OtherSpelling(shown, nullptr);
  if (other == shown) return 0;
  shown = other;
  return Follow(shown, route);
}

void DirectoryFileSystem::Remember(const std::string& asked, const Way& way, const FileStamp& stamp) {
  remembered_[files::Upper(asked)] = {way, stamp};
}

const DirectoryFileSystem::Remembered* DirectoryFileSystem::Recalled(const std::string& asked) const {
  const auto it = remembered_.find(files::Upper(asked));
  return it == remembered_.end() ? nullptr : &it->second;
}

// The name is followed as a read follows it. Only "no such file" (nothing
// under the name, or a link that leads to no file) means missing: any other
// failure to look (a loop of links, no permission, an I/O error) is an error
// of the file, never taken for its absence.
bool DirectoryFileSystem::Exists(std::string_view name) {
  if (name.empty()) return false;
  std::string shown;
  Route route;
  if (const int err = Locate(name, shown, route)) Fail(shown, "could not be looked at", err);
  return route.exists;
}

// ---- reading ----------------------------------------------------------------

std::string DirectoryFileSystem::ReadTarget(const std::string& shown, const Route& route, struct stat& st) {
  const Descriptor fd = OpenAlong(shown, route, st);
  return ReadAll(shown, fd.Get());
}

std::string DirectoryFileSystem::ReadWhole(std::string_view name, FileStamp* stamp) {
  const std::string asked(name);
  std::string shown;
  Route route;
  if (const int err = Locate(name, shown, route)) Fail(shown, "could not be opened", err);
  struct stat st {};
  std::string data = ReadTarget(shown, route, st);
  const FileStamp read = StampFrom(st);
  if (stamp) *stamp = read;
  Remember(asked, route.way, read);
  return data;
}

std::string DirectoryFileSystem::ReadFile(std::string_view name) { return ReadWhole(name, nullptr); }

std::string DirectoryFileSystem::ReadFileAndStamp(std::string_view name, FileStamp& stamp) {
  return ReadWhole(name, &stamp);
}

FileStamp DirectoryFileSystem::StampOf(std::string_view name) {
  std::string shown;
  Route route;
  if (const int err = Locate(name, shown, route)) Fail(shown, "could not be looked at", err);
  if (!route.exists) return {};
  return StampFrom(route.st);
}

std::string DirectoryFileSystem::ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) {
  std::string shown;
  Route route;
  if (const int err = Locate(name, shown, route)) Fail(shown, "could not be opened", err);
  struct stat st {};
  const Descriptor fd = OpenAlong(shown, route, st);
  Remember(std::string(name), route.way, StampFrom(st));
  std::string data(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd.Get(), data.data() + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(shown, "could not be read", errno);
    }
    if (got == 0) break;  // the rest lies behind the end of the file: zero bytes
    done += static_cast<std::size_t>(got);
  }
  return data;
}

// ---- new files --------------------------------------------------------------

void DirectoryFileSystem::CreateIfMissing(std::string_view name) {
  if (Exists(name)) return;
  const std::string shown(name);
  // O_EXCL: whatever appeared under the name meanwhile (a FIFO, a link) is left alone, not opened.
  Descriptor fd(::openat(Dir(), shown.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!fd.Valid()) {
    if (errno == EEXIST) return;
    Fail(shown, "could not be created", errno);
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) Fail(shown, "could not be created", errno);
  if (::close(fd.Release()) != 0) Fail(shown, "could not be created", errno);
  Way way;
  way.directoryDevice = dirId_.device;
  way.directoryInode = dirId_.inode;
  way.name = shown;
  Spelled(shown);
  Remember(shown, way, StampFrom(st));
}

void DirectoryFileSystem::TempFile::Remove() {
  if (!name.empty() && directory.Valid()) ::unlinkat(directory.Get(), name.c_str(), 0);
  name.clear();
  lock.Reset();
}

int DirectoryFileSystem::CreateTemp(int directory, std::string& name, mode_t mode) {
  const bool pattern = name.size() >= 6 && name.compare(name.size() - 6, 6, "XXXXXX") == 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tried = name;
    if (pattern) files::FillTemplate(tried);
    const int fd = ::openat(directory, tried.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                            mode);
    if (fd >= 0) {
      name = tried;
      return fd;
    }
    if (errno != EEXIST || !pattern) return -1;
  }
  return -1;
}

int DirectoryFileSystem::OpenForWriting(int directory, const std::string& name) {
  return ::openat(directory, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
}

ssize_t DirectoryFileSystem::WriteSome(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

int DirectoryFileSystem::Truncate(int fd, off_t size) { return ::ftruncate(fd, size); }

int DirectoryFileSystem::Flush(int fd) { return ::fsync(fd); }

int DirectoryFileSystem::CloseFile(int fd) { return ::close(fd); }

int DirectoryFileSystem::ChangeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int DirectoryFileSystem::ChangeOwner(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int DirectoryFileSystem::LinkFile(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) {
  return ::linkat(fromDirectory, from.c_str(), toDirectory, to.c_str(), 0);
}

int DirectoryFileSystem::RenameFile(int fromDirectory, const std::string& from, int toDirectory,
                                    const std::string& to) {
  return ::renameat(fromDirectory, from.c_str(), toDirectory, to.c_str());
}

int DirectoryFileSystem::FlushDirectory(int directory) {
  if (::fsync(directory) == 0) return 0;
  if (errno != EBADF) return -1;
  // A directory held only to reach its names: flushed through a descriptor for reading.
  const Descriptor readable(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return readable.Valid() ? ::fsync(readable.Get()) : -1;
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

namespace {

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string OwnerText(uid_t owner, gid_t group) {
  return std::to_string(static_cast<unsigned long>(owner)) + ":" + std::to_string(static_cast<unsigned long>(group));
}

}  // namespace

DirectoryFileSystem::TempFile DirectoryFileSystem::WriteTemp(const std::string& shown, int directory,
                                                             std::string name, std::string_view contents,
                                                             mode_t mode, const struct stat* like,
                                                             SaveOutcome* notes) {
  TempFile temp;
  temp.directory.Reset(::fcntl(directory, F_DUPFD_CLOEXEC, 0));
  if (!temp.directory.Valid()) Fail(shown, "could not be written", errno);
  const int raw = CreateTemp(directory, name, mode);
  if (raw < 0) {
    const int err = errno;
    throw files::TempNotCreated(shown, "could not be written (" + ErrnoText(err) + ")", err);
  }
  Descriptor fd(raw);
  temp.name = name;
  // Held locked until the file is renamed into place or removed: a second
  // descriptor keeps the lock once the first is closed.
  temp.lock.Reset(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
  if (temp.lock.Valid()) ::flock(temp.lock.Get(), LOCK_EX | LOCK_NB);
  if (like) {
    // Only this new file is given an owner: the old file's, where the system
    // allows it (root), else its group where the user is a member.
    if (like->st_uid != ::geteuid() || like->st_gid != ::getegid()) {
      if (ChangeOwner(fd.Get(), like->st_uid, like->st_gid) != 0) {
        const int err = errno;
        if (like->st_gid != ::getegid()) ChangeOwner(fd.Get(), static_cast<uid_t>(-1), like->st_gid);
        struct stat now {};
        if (notes && ::fstat(fd.Get(), &now) == 0 && (now.st_uid != like->st_uid || now.st_gid != like->st_gid)) {
          notes->ownerNote = "it belongs to " + OwnerText(now.st_uid, now.st_gid) + ", not to the " +
                             OwnerText(like->st_uid, like->st_gid) + " of the file it replaced (" +
                             ErrnoText(err) + ")";
        }
      }
    }
    // Set after the owner, which may clear the set-id bits.
    if (ChangeMode(fd.Get(), like->st_mode & 07777) != 0) {
      const int err = errno;
      struct stat now {};
      if (notes && ::fstat(fd.Get(), &now) == 0) {
        notes->modeNote = "it has mode " + Octal(now.st_mode) + ", not the " + Octal(like->st_mode) +
                          " of the file it replaced: the file system refused the change (" + ErrnoText(err) + ")";
      }
    }
  }
  if (const int err = WriteAll(fd.Get(), contents)) Fail(shown, "could not be written", err);
  if (Flush(fd.Get()) != 0) Fail(shown, "could not be written to disk", errno);
  if (CloseFile(fd.Release()) != 0) Fail(shown, "could not be written", errno);
  return temp;
}

// ---- replacing a file -------------------------------------------------------

DirectoryFileSystem::Target DirectoryFileSystem::Examine(const std::string& asked, const std::string& shown) {
  Target t;
  t.asked = asked;
  t.shown = shown;
  if (const int err = Follow(shown, t.route)) Fail(shown, "could not be written", err);
  const Way& now = t.route.way;
  if (t.route.exists && !S_ISREG(t.route.st.st_mode)) {
    throw FileError(shown, "could not be written (" + NotRegular(t.route.st.st_mode) + ")");
  }
  const bool nothingThere = now.links.empty() && !t.route.exists;
  if (!nothingThere) {
    // The way to the file must be the way the name was read through.
    if (const Remembered* before = Recalled(asked)) {
      if (!(before->way.links.empty() && now.links.empty()) && before->way != now) {
        throw FileError(shown, WayChanged(before->way, now));
      }
    } else if (!now.links.empty()) {
      throw FileError(shown, "is a link to " + files::LinksShown(now) +
                                 " that nvman has not read through; nothing was written there");
    }
    if (!t.route.exists) {
      throw FileError(shown, "is a link to " + files::LinksShown(now) +
                                 ", which leads to no file now; nothing was written there");
    }
  }
  if (!t.route.exists) return t;
  t.existed = true;
  t.st = t.route.st;
  // A link someone else made (in a directory others may write) must not lead
  // this user's write into a file its maker could not write: through another
  // user's link, only into that user's own file.
  for (const uid_t owner : t.route.linkOwners) {
    if (owner != ::geteuid() && owner != 0 && owner != t.st.st_uid) {
      throw FileError(shown, "is a link of user " + std::to_string(owner) + " to " + files::LinksShown(now) +
                                 ", a file of user " + std::to_string(t.st.st_uid) +
                                 "; nvman writes through another user's link only into that user's own file; "
                                 "nothing was written there");
    }
  }
  // A file with no write bit for anyone is write-protected, also for root.
  if ((t.st.st_mode & 0222) == 0) throw FileError(shown, "could not be written (write-protected)");
  // Renaming over a file needs only a writable directory; a file that may not
  // be written (someone else's) stays as it is, as it would if it were opened
  // for writing.
  if (::faccessat(t.route.directory, now.name.c_str(), W_OK, AT_EACCESS) != 0) {
    Fail(shown, "could not be written", errno);
  }
  return t;
}

void DirectoryFileSystem::RemoveLeftOvers(std::string_view name) {
  const std::string shown = Resolve(name);
  Route route;
  if (Follow(shown, route) == 0 && route.directory >= 0) RemoveStaleTempsNow(route.directory, route.way.name);
  RemoveStaleTempsNow(Dir(), BackupName(shown));
}

void DirectoryFileSystem::RemoveStaleTemps(int directory, const std::string& name) {
  if (leftOversPossible_) RemoveStaleTempsNow(directory, name);
}

void DirectoryFileSystem::RemoveStaleTempsNow(int directory, const std::string& name) {
  const std::string prefix = "." + name + std::string(files::kTempMark);
  std::vector<std::string> own;
  const std::vector<std::string>* names = Names(directory, own);
  if (names == nullptr) return;
  for (const std::string& entry : *names) {
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) continue;
    bool pattern = true;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) pattern = pattern && IsTempCharacter(entry[i]);
    if (!pattern) continue;
    const Descriptor fd(::openat(directory, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {}, now {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A save that lives holds its file locked; the lock ends with the process.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(directory, entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino) {
      continue;
    }
    ::unlinkat(directory, entry.c_str(), 0);
  }
}

// Makes a rename in the directory durable; a failure here loses nothing already written.
void DirectoryFileSystem::SyncDirectory(int directory) { FlushDirectory(directory); }

void DirectoryFileSystem::Replace(const std::string& asked, const std::string& shown, std::string_view contents) {
  const Target t = Examine(asked, shown);
  const int dir = t.route.directory;
  const std::string& file = t.route.way.name;
  RemoveStaleTemps(dir, file);
  // The new file gets the old one's permission bits (and owner, where
  // allowed); a new file the usual ones for the user's umask.
  TempFile temp = WriteTemp(shown, dir, files::TempTemplate(file), contents, t.existed ? 0600 : 0666,
                            t.existed ? &t.st : nullptr, nullptr);
  if (RenameFile(dir, temp.name, dir, file) != 0) Fail(shown, "could not be replaced", errno);
  temp.Keep();
  struct stat st {};
  if (::fstat(temp.lock.Get(), &st) == 0) Remember(asked, t.route.way, StampFrom(st));
  SyncDirectory(dir);
}

void DirectoryFileSystem::ReplaceFile(std::string_view name, std::string_view contents) {
  Replace(std::string(name), Resolve(name), contents);
}

}  // namespace nv
