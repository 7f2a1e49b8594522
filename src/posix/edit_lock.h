// One copy of the program at a time in a directory: a write lock (fcntl) on
// the lock file nvman.lock of the directory, held from before the terminal is
// taken over until the program ends. A second copy is told who holds it and
// does not start. Under the lock, temporary files of the directory's saves can
// only be left-overs of a killed save, which the next save removes.
//
// The lock file lives only while a copy runs: it is made at the start and
// removed at every way out (the end of the lock, and an ending signal, which
// then ends the program as it would have), so that the directory is left as it
// was found. Where nothing else changed the directory meanwhile, its
// modification time is put back as well. One left by a copy that was killed
// is taken over and removed at the end the same way. After the lock is taken,
// the name must still lead to the file locked: a copy that removes its lock
// file at that very moment leaves the one that locked it holding a file of no
// name, which then tries again.
//
// A write lock needs the file open for writing, so only those who may write
// the lock file can keep a copy out. The program makes the file when it is
// missing, empty, readable and writable by exactly those who may write the
// control file (its owner, group and write bits; the directory's when there is
// no control file) and by nobody else, so that a reader of the directory can
// neither take the lock nor hold a read lock against it; a read lock found on
// a file (anyone who may read it can take one; no copy does) is never taken
// for another copy, and keeps the lock out only where it is on the file that
// is locked, which makes the lock unavailable. The file is never truncated or
// written, and an existing one is never given other permissions: a link, a
// FIFO or any other file than a regular one of one name under that name is not
// opened, or not used, nor removed, and makes the lock unavailable, as does
// any error but "held".
//
// Where the lock file is missing and the user may make no file in the
// directory (a Save there writes the control file in place), the same lock is
// taken on the control file itself, which its writers all may open for
// writing; a copy that holds the lock file looks for that lock too.
//
// One EditLock per process: a second one's end lets go of what names the
// first one's holder (the lock itself holds), and only the first removes its
// lock file on an ending signal.
#pragma once

#include <sys/stat.h>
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
  // Held on a lock file this copy made afresh: no copy was killed in the
  // directory since the last one ended (which removed its lock file).
  bool MadeItsFile() const { return fd_ >= 0 && onLockFile_ && made_; }
  // Why the lock is unavailable: "could not be opened (Permission denied)".
  const std::string& Problem() const { return problem_; }
  // The message for a copy that may not start, as printable text.
  std::string Refusal() const;

  // Before a Save: where the lock file this copy holds is no longer under its
  // name (removed by hand), it is made and locked anew. Another copy that came
  // in meanwhile is not stopped by this; what it saved is told by the Save as
  // any change from outside is.
  void Renew();
  // Lets go of the lock, removing the lock file this copy holds; the end does
  // the same. Nothing once released.
  void Release();

 private:
  void Take(int dirFd, const std::string& likeFile);
  void Hold(int fd, bool made, const struct stat& before, const struct stat& after);

  int fd_ = -1;
  int dirFd_ = -1;  // a descriptor of the directory's own
  std::string likeFile_;
  // Held on the lock file (not on the control file in its place): the file
  // locked, and whether this copy made it, with the directory's times before
  // and after, to put back where nothing else changed the directory since.
  bool onLockFile_ = false;
  bool made_ = false;
  struct stat locked_ {};
  struct timespec dirBefore_[2] = {}, dirAfter_ = {};
  State state_ = State::Unavailable;
  pid_t holder_ = 0;
  std::string holderName_;
  std::string problem_;
};

}  // namespace nv
