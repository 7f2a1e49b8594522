#include "posix/file_route.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <utility>

namespace nv {
namespace {

// More links than this on the way is a loop, as the kernel counts.
constexpr int kMostLinks = 40;

// The text of the link name in directory; false with errno set when it cannot be read.
bool ReadLink(int directory, const std::string& name, std::size_t sizeHint, std::string& text) {
  std::size_t size = sizeHint + 1 < 256 ? 256 : sizeHint + 1;
  for (;;) {
    text.assign(size, '\0');
    const ssize_t got = ::readlinkat(directory, name.c_str(), text.data(), size);
    if (got < 0) return false;
    if (static_cast<std::size_t>(got) < size) {
      text.resize(static_cast<std::size_t>(got));
      return true;
    }
    size *= 2;  // cut short: the link grew since it was looked at
  }
}

}  // namespace

void Descriptor::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

Descriptor OpenDirectory(int at, const std::string& path) {
  Descriptor d(::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!d.Valid() && errno == EACCES) d.Reset(::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return d;
}

// Read with getdents64 on a description of its own, so that the listing
// neither moves nor depends on the offset of the descriptor it was given.
bool NamesIn(int directory, std::vector<std::string>& names) {
  names.clear();
  const Descriptor fd(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) return false;
  // On the heap, left unset: of a large frame on the stack every page is probed
  // (stack-clash protection) and stays in memory; here only the entries read touch it.
  // operator new's memory is aligned for any type, dirent64 too.
  constexpr std::size_t kChunk = 32768;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
  for (;;) {
    const ssize_t got = ::getdents64(fd.Get(), buffer.get(), kChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
      at += entry->d_reclen;
    }
  }
}

int ReadToEnd(int fd, std::uint64_t expected, std::uint64_t limit, std::string& text) {
  constexpr std::size_t kLeast = 4096;  // the least a grown text gains
  std::size_t used = 0;
  text.resize(static_cast<std::size_t>(std::min(expected, limit)) + 1);
  for (;;) {
    if (used > limit) return EFBIG;
    if (used == text.size()) {
      text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(std::max(kLeast, 2 * text.size()), limit + 1)));
    }
    const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  text.resize(used);
  return 0;
}

int FollowName(int start, const std::string& name, Route& route, const DirectoryId* known) {
  route = Route{};
  int directory = start;
  Descriptor held;
  std::string current = name;
  auto end = [&](bool exists, const struct stat& st) {
    route.exists = exists;
    route.st = st;
    route.way.name = current;
    route.directory = directory;
    struct stat dir {};
    if (known != nullptr && directory == start) {
      route.way.directoryDevice = known->device;
      route.way.directoryInode = known->inode;
    } else if (directory >= 0 && ::fstat(directory, &dir) == 0) {
      route.way.directoryDevice = static_cast<std::uint64_t>(dir.st_dev);
      route.way.directoryInode = static_cast<std::uint64_t>(dir.st_ino);
    }
    route.heldDirectory = std::move(held);
    return 0;
  };
  for (int hop = 0;; ++hop) {
    struct stat st {};
    if (::fstatat(directory, current.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return errno;
      return end(false, {});
    }
    if (!S_ISLNK(st.st_mode)) return end(true, st);
    if (hop == kMostLinks) return ELOOP;
    std::string text;
    if (!ReadLink(directory, current, static_cast<std::size_t>(st.st_size), text)) return errno;
    if (text.empty()) return ENOENT;
    route.way.links.push_back(text);
    route.linkOwners.push_back(st.st_uid);
    // The link's text is a directory part, then the name of the next step.
    const std::size_t slash = text.find_last_of('/');
    std::string directoryPart = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") {
      // A link to a directory: the route ends at the directory itself.
      directoryPart = text;
      last.assign(1, '.');
    }
    if (!directoryPart.empty()) {
      Descriptor next = OpenDirectory(text[0] == '/' ? AT_FDCWD : directory, directoryPart);
      if (!next.Valid()) {
        if (errno != ENOENT && errno != ENOTDIR) return errno;
        // The link leads to no directory, so to no file.
        current = last;
        directory = -1;
        return end(false, {});
      }
      held = std::move(next);
      directory = held.Get();
    }
    current = last;
  }
}

}  // namespace nv
