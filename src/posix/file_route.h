// Descriptors, and the way a name leads to a file. The file layer works
// through a descriptor of each directory, so that a directory renamed or
// swapped while the program runs cannot redirect a read or a write; it follows
// a symlink only by reading it (readlinkat) and opening what the link names,
// one step at a time, so that it always knows where a name led.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nv {

// A descriptor that is closed when its owner goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Opens the directory path (relative to the directory at, or AT_FDCWD) to
// work in: for reading where that is allowed (listing it, flushing it),
// otherwise only to reach the names in it. Invalid, with errno set, when it
// cannot be opened.
Descriptor OpenDirectory(int at, const std::string& path);

// The names in a directory, without "." and "..". False when it cannot be
// listed (no read permission, a directory opened only to reach names).
bool NamesIn(int directory, std::vector<std::string>& names);

// Reads fd to its end straight into text, which is first sized for expected
// bytes (the size fstat gave) and one more, so that the end is seen at once,
// and grown while the file grows: no buffer beside it, whose pages would be
// touched too. 0, or the errno of a failed read, or EFBIG once the text is
// past limit.
int ReadToEnd(int fd, std::uint64_t expected, std::uint64_t limit, std::string& text);

// Which directory a descriptor holds, as fstat tells it.
struct DirectoryId {
  std::uint64_t device = 0, inode = 0;
};

// The way a name of a directory led to a file at one moment.
struct Way {
  // The texts of the symlinks followed, in order; empty for a name that is
  // no link.
  std::vector<std::string> links;
  // The directory that holds the file, and the file's name in it.
  std::uint64_t directoryDevice = 0, directoryInode = 0;
  std::string name;
  bool operator==(const Way&) const = default;
};

// Where a name led, with what is there.
struct Route {
  Way way;
  // The directory that holds the file: the one the name was looked up in, or
  // the one the last link led into (then held here).
  int directory = -1;
  Descriptor heldDirectory;
  // Something that is not a link is there; st is what it is (not followed).
  bool exists = false;
  struct stat st {};
  // The owners of the links followed, in order.
  std::vector<uid_t> linkOwners;
};

// Follows name in directory, link by link (at most 40). 0, or the errno of
// the step that failed; a link that leads to no file ends the route with
// exists false. known, where given, is directory's identity: a route that
// ends there need not ask for it.
int FollowName(int directory, const std::string& name, Route& route, const DirectoryId* known = nullptr);

}  // namespace nv
