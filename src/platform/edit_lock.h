// One copy of the program at a time in a directory: an advisory lock (flock)
// on the directory, held from before the terminal is taken over until the
// program ends. A second copy is told who holds it and does not start. Under
// the lock, temporary files of the directory's saves can only be left-overs of
// a killed save, which the next save removes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace nv {

class EditLock {
 public:
  // Tries to take the lock of directory, without waiting.
  explicit EditLock(const std::filesystem::path& directory);
  ~EditLock();
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;

  // False when another process holds the lock. A directory that cannot be
  // opened at all cannot be locked; the program then runs unlocked.
  bool Held() const { return fd_ >= 0 || !lockable_; }
  // The process that holds it (0 when that cannot be told) and its name.
  pid_t Holder() const { return holder_; }
  const std::string& HolderName() const { return holderName_; }
  // The message for a copy that may not start.
  std::string Refusal() const;

 private:
  int fd_ = -1;
  bool lockable_ = true;
  pid_t holder_ = 0;
  std::string holderName_;
};

}  // namespace nv
