// One copy of the program at a time in a directory: a write lock (fcntl) on
// the lock file nvman.lock of the directory, held from before the terminal is
// taken over until the program ends. A second copy is told who holds it and
// does not start. Under the lock, temporary files of the directory's saves can
// only be left-overs of a killed save, which the next save removes.
//
// A write lock needs the file open for writing, so only those who may write
// the lock file can keep a copy out. The program makes the file when it is
// missing, empty, readable and writable by exactly those who may write the
// control file (its owner, group and write bits; the directory's when there is
// no control file) and by nobody else, so that a reader of the directory can
// neither take the lock nor hold a read lock against it; a read lock found on
// a file (anyone who may read it can take one; no copy does) is never taken
// for another copy, and keeps the lock out only where it is on the file that
// is locked, which makes the lock unavailable. The file is never
// truncated, written, replaced or removed, and an existing one is never given
// other permissions: a link, a FIFO or any other file than a regular one of
// one name under that name is not opened, or not used, and makes the lock
// unavailable, as does any error but "held".
//
// Where the lock file is missing and the user may make no file in the
// directory (a Save there writes the control file in place), the same lock is
// taken on the control file itself, which its writers all may open for
// writing; a copy that holds the lock file looks for that lock too.
//
// One EditLock per process: a second one's end lets go of what names the
// first one's holder (the lock itself holds).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace nv {

// The lock file's name in the data directory.
inline constexpr std::string_view kLockFileName = "nvman.lock";

class EditLock {
 public:
  enum class State {
    Held,         // this process holds the lock
    HeldByOther,  // another process does
    Unavailable,  // the lock could not be taken at all (see Problem)
  };

  // Tries to take the lock of directory, without waiting. likeFile names the
  // file of the directory whose owner and write permissions a new lock file
  // takes (the control file); when it is empty or not a regular file, the
  // directory's.
  explicit EditLock(const std::filesystem::path& directory, const std::string& likeFile = {});
  // The same in the directory held by that descriptor (the file layer's own),
  // which stays open.
  explicit EditLock(int directory, const std::string& likeFile = {});
  ~EditLock();
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;

  State GetState() const { return state_; }
  bool Held() const { return state_ == State::Held; }
  // The process that holds it (0 when that cannot be told) and its name, as
  // the system gives it.
  pid_t Holder() const { return holder_; }
  const std::string& HolderName() const { return holderName_; }
  // Why the lock is unavailable: "could not be opened (Permission denied)".
  const std::string& Problem() const { return problem_; }
  // The message for a copy that may not start, as printable text.
  std::string Refusal() const;

 private:
  void Take(int dirFd, const std::string& likeFile);

  int fd_ = -1;
  State state_ = State::Unavailable;
  pid_t holder_ = 0;
  std::string holderName_;
  std::string problem_;
};

}  // namespace nv
