/*
 * Takes an exclusive flock on the directory's own descriptor, kept open as long as the object
 * lives, and when another process has it looks up that process's number and name for the refusal
 * message.
 */
#include "platform/edit_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace nv {
namespace {

// The process holding a flock on the file of st, from the kernel's table of
// locks (Linux); 0 when it cannot be told.
pid_t FlockHolder(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  char wanted[64];
  // Matches the form the kernel prints, device numbers in hex and the inode in decimal: device 8:2
  // with inode 131 gives 08:02:131.
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  for (std::string line; std::getline(locks, line);) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131 0 EOF"; waiters are marked "->".
    std::istringstream fields(line);
    std::string number, type, mode, access, file;
    long pid = 0;
    // In a waiter's line "->" stands where the type is read, so this test drops it too.
    if (!(fields >> number >> type) || type != "FLOCK") continue;
    if (!(fields >> mode >> access >> pid >> file)) continue;
    if (file == wanted && pid > 0) return static_cast<pid_t>(pid);
  }
  return 0;
}

std::string ProcessName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  // If the process has ended meanwhile there is nothing to read: the name stays empty and Refusal
  // leaves out the brackets.
  std::getline(comm, name);
  return name;
}

}  // namespace

EditLock::EditLock(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    lockable_ = false;
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    fd_ = fd;
    return;
  }
  // Tested before close, which may change errno. Only EWOULDBLOCK means that another holder
  // exists; after any other error Held() is true although fd_ stays -1.
  if (errno != EWOULDBLOCK) {
    lockable_ = false;  // a file system without locks
    ::close(fd);
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0) holder_ = FlockHolder(st);
  if (holder_ != 0) holderName_ = ProcessName(holder_);
  ::close(fd);
}

EditLock::~EditLock() {
  // Closing the descriptor gives up the lock.
  if (fd_ >= 0) ::close(fd_);
}

std::string EditLock::Refusal() const {
  std::string by;
  if (holder_ != 0) {
    by = " by process " + std::to_string(holder_);
    if (!holderName_.empty()) by += " (" + holderName_ + ")";
  } else {
    by = " by another copy of nvman";
  }
  return "the control file of this directory is already being edited" + by +
         "; only one copy may work in a directory at a time";
}

}  // namespace nv
