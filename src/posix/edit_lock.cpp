#include "posix/edit_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/printable.h"
#include "posix/file_kind.h"

namespace nv {
namespace {

std::string Because(int err) { return std::string("(") + std::strerror(err) + ")"; }

// The lock is a write lock on byte 0, owned by the open file (an OFD lock),
// so that it holds against every other opening of the file, also in the same
// process. A second write lock, on byte 1, is the process's own (a POSIX
// lock), so that the system can tell who holds the first: an OFD lock has no
// process.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLock = F_SETLK;
constexpr int kGetLock = F_GETLK;
#endif

struct flock Range(off_t start) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  return lock;
}

// The name the system gives the process (its comm), without the line end;
// read with read(2), as a file stream would build the C++ locale.
std::string ProcessName(pid_t pid) {
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string name;
  char chunk[256];
  ssize_t got = 0;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) name.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// Read and write for each class of users that may write the model, nothing
// for the others: a class that may only read it could otherwise hold a read
// lock, which keeps the write lock out as well.
mode_t WritersOnly(mode_t model) {
  mode_t mode = 0;
  if (model & S_IWUSR) mode |= S_IRUSR | S_IWUSR;
  if (model & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (model & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode;
}

// A lock file this process has just made gets the owner and the writers of the
// control file (of the directory, when there is no regular control file):
// root gives it away to their owner, anyone else gives it their group where
// they may.
void GiveLike(int fd, int dirFd, const std::string& likeFile) {
  struct stat model {};
  const bool file = !likeFile.empty() && ::fstatat(dirFd, likeFile.c_str(), &model, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(model.st_mode);
  if (!file && ::fstat(dirFd, &model) != 0) return;
  const uid_t owner = ::geteuid() == 0 ? model.st_uid : static_cast<uid_t>(-1);
  mode_t mode = WritersOnly(model.st_mode);
  // Where the group could not be given, the file's group is not the control
  // file's writers: its members get nothing.
  if (::fchown(fd, owner, model.st_gid) != 0) mode &= ~static_cast<mode_t>(S_IRGRP | S_IWGRP);
  if (::fchmod(fd, mode) != 0) {
    // The file keeps the mode it was made with, which the umask already limits.
  }
}

// One try at locking a file of the directory.
struct Try {
  EditLock::State state = EditLock::State::Unavailable;
  int fd = -1;  // Held: the descriptor that holds the lock
  pid_t holder = 0;
  std::string problem;
  bool cannotBeMade = false;  // missing, and this user may make no file in the directory
  // Locked, but the name no longer leads to the file: try again.
  bool moved = false;
  // Held: this try made the file; the directory as it was before and after.
  bool made = false;
  struct stat dirBefore {}, dirAfter {};
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// ---- the lock file on an ending signal --------------------------------------
//
// What the handler needs to remove the lock file, set while a lock file is
// held. Only async-signal-safe calls use it. The handler stands before any
// other the program puts there later (the terminal's), which hands the signal
// on to it once it has given the terminal back.

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                                  SIGXCPU, SIGVTALRM, SIGPROF};

struct OnSignal {
  std::atomic<int> dirFd{-1};
  // The process that armed them: a child forked meanwhile holds no lock.
  std::atomic<pid_t> owner{0};
  std::atomic<unsigned long long> device{0}, inode{0};
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned long long>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);
OnSignal onSignal;

// Removes the lock file when the name still leads to the file locked.
void RemoveLockFile(int dirFd, unsigned long long device, unsigned long long inode) {
  struct stat st {};
  if (::fstatat(dirFd, kLockFileName.data(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      static_cast<unsigned long long>(st.st_dev) == device && static_cast<unsigned long long>(st.st_ino) == inode) {
    ::unlinkat(dirFd, kLockFileName.data(), 0);
  }
}

extern "C" void RemoveLockOnSignal(int sig) {
  const int dirFd = onSignal.owner.load() == ::getpid() ? onSignal.dirFd.exchange(-1) : -1;
  if (dirFd >= 0) RemoveLockFile(dirFd, onSignal.device.load(), onSignal.inode.load());
  // Then as the signal would have ended the program; it is blocked in here and
  // strikes when the handler returns.
  ::sigaction(sig, &onSignal.previous[sig], nullptr);
  ::raise(sig);
}

// The signals that end the program by default remove the lock file first; one
// the program ignores stays ignored. The handlers are put there once, with
// the first lock, and stay: after the lock has gone they only hand the
// signal on, so that no signal is ever left to its default meanwhile.
void ArmSignals(int dirFd, const struct stat& locked) {
  // Claimed first (-2: being armed, which the handler passes by), so that
  // another lock of this process that has them keeps its file's identity.
  if (onSignal.owner.load() != ::getpid()) onSignal.dirFd = -1;  // a parent's, inherited by fork
  int none = -1;
  if (!onSignal.dirFd.compare_exchange_strong(none, -2)) return;
  onSignal.owner = ::getpid();
  onSignal.device = static_cast<unsigned long long>(locked.st_dev);
  onSignal.inode = static_cast<unsigned long long>(locked.st_ino);
  onSignal.dirFd = dirFd;
  struct sigaction action {};
  action.sa_handler = RemoveLockOnSignal;
  ::sigemptyset(&action.sa_mask);
  for (const int sig : kEndingSignals) ::sigaddset(&action.sa_mask, sig);
  for (const int sig : kEndingSignals) {
    if (onSignal.installed[sig]) continue;
    struct sigaction before {};
    if (::sigaction(sig, &action, &before) != 0) continue;
    onSignal.previous[sig] = before;
    onSignal.installed[sig] = true;
    if (before.sa_handler != SIG_DFL) ::sigaction(sig, &before, nullptr);  // ignored, or someone else's
  }
}

// From now on the handlers only hand the signal on. Only the lock that armed
// them (its directory descriptor) does this.
void DisarmSignals(int dirFd) {
  int armed = dirFd;
  onSignal.dirFd.compare_exchange_strong(armed, -1);
}

std::string NotUsable(mode_t mode) { return std::string("could not be used (it is ") + FileKind(mode) + ")"; }

// The process holding a write lock on fd's file, 0 when the system does not
// tell; -1 when nobody holds one. Asked as for a read lock, which only a write
// lock keeps out: a read lock needs no more than read permission, and no copy
// of nvman takes one.
pid_t HolderOf(int fd) {
  struct flock held = Range(0);
  held.l_type = F_RDLCK;
  if (::fcntl(fd, kGetLock, &held) != 0 || held.l_type == F_UNLCK) return -1;
  struct flock holder = Range(1);
  holder.l_type = F_RDLCK;
  if (::fcntl(fd, kGetLock, &holder) == 0 && holder.l_type != F_UNLCK && holder.l_pid > 0) return holder.l_pid;
  return 0;
}

// Opens the file for writing (makes it, with create, when it is missing),
// checks that it is a regular file (of one name, with oneName) and locks it.
Try TryFile(int dirFd, const std::string& name, bool create, bool oneName, const std::string& likeFile) {
  Try t;
  // O_NONBLOCK: a FIFO under the name neither blocks the open nor is used.
  constexpr int kOpen = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  struct stat st {};
  bool made = false;
  int fd = -1;
  (void)::fstat(dirFd, &t.dirBefore);
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode)) {
      t.problem = NotUsable(st.st_mode);
      return t;
    }
    fd = ::openat(dirFd, name.c_str(), kOpen);
  } else if (errno == ENOENT && create) {
    fd = ::openat(dirFd, name.c_str(), kOpen | O_CREAT | O_EXCL, 0600);
    made = fd >= 0;
    const int err = errno;
    // Made by another copy meanwhile: that one is used.
    if (fd < 0 && err == EEXIST) fd = ::openat(dirFd, name.c_str(), kOpen);
    if (fd < 0 && err != EEXIST) {
      t.problem = "could not be made " + Because(err);
      t.cannotBeMade = err == EACCES || err == EPERM || err == EROFS;
      return t;
    }
  } else {
    t.problem = "could not be opened " + Because(errno);
    return t;
  }
  if (fd < 0) {
    const int err = errno;
    t.problem = err == ELOOP   ? "could not be used (it is a symbolic link)"
                : err == ENXIO ? "could not be used (it is a FIFO)"
                               : "could not be opened " + Because(err);
    return t;
  }
  // Checked again on the descriptor: the name may have been swapped meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (oneName && st.st_nlink != 1)) {
    t.problem = !S_ISREG(st.st_mode) ? NotUsable(st.st_mode) : "could not be used (it has more than one name)";
    ::close(fd);
    return t;
  }
  if (made) {
    GiveLike(fd, dirFd, likeFile);
    (void)::fstat(dirFd, &t.dirAfter);
  }

  // Twice: a holder that lets go between the two calls below lets this one in.
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct flock lock = Range(0);
    if (::fcntl(fd, kSetLock, &lock) == 0) {
      struct flock naming = Range(1);
      (void)::fcntl(fd, F_SETLK, &naming);  // only for naming the holder
      // A copy that removed its lock file just now leaves this one holding a
      // file of no name, which a third copy would not find: the name must
      // still lead to the file locked.
      struct stat there {};
      if (oneName && (::fstatat(dirFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(there, st))) {
        t.moved = true;
        break;
      }
      t.state = EditLock::State::Held;
      t.fd = fd;
      t.made = made;
      return t;
    }
    const int err = errno;
    if (err != EAGAIN && err != EACCES) {
      t.problem = "could not be locked " + Because(err);  // a file system without locks
      break;
    }
    const pid_t holder = HolderOf(fd);
    if (holder < 0 && attempt == 0) continue;
    if (holder < 0) {
      t.problem = "could not be locked (another process holds a read lock on it)";
      break;
    }
    t.state = EditLock::State::HeldByOther;
    t.holder = holder > 0 ? holder : 0;
    break;
  }
  ::close(fd);
  return t;
}

// The process that holds the control file's own lock (see below), 0 when the
// system does not tell; -1 when nobody does.
pid_t ControlFileHolder(int dirFd, const std::string& name) {
  struct stat st {};
  // Only a regular file is opened at all: a device is not even touched.
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return -1;
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  const pid_t holder = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? HolderOf(fd) : -1;
  ::close(fd);
  return holder;
}

}  // namespace

EditLock::EditLock(const std::filesystem::path& directory, const std::string& likeFile) {
  // Every step goes through a descriptor of the directory, so that the
  // directory swapped meanwhile cannot send the lock file elsewhere.
  const int dirFd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    problem_ = "could not be opened " + Because(errno);
    return;
  }
  Take(dirFd, likeFile);
  ::close(dirFd);
}

EditLock::EditLock(int directory, const std::string& likeFile) {
  if (directory < 0) {
    problem_ = "could not be opened " + Because(EBADF);
    return;
  }
  Take(directory, likeFile);
}

// How often a lock file that is removed as soon as it is locked is tried
// again: each time another copy ended at that very moment.
constexpr int kTries = 16;

// In a directory the user may not write, where nobody has made the lock file
// yet, the control file itself is locked instead, as the control file's
// writers (the only ones who can save there, in place) all may. A copy that
// holds the lock file then also finds such a copy; one that holds the
// control file gives way to a lock file made meanwhile.
void EditLock::Take(int dirFd, const std::string& likeFile) {
  const std::string name(kLockFileName);
  likeFile_ = likeFile;
  for (int round = 0; round < kTries; ++round) {
    Try lockFile = TryFile(dirFd, name, true, true, likeFile);
    if (lockFile.moved) continue;
    if (lockFile.state == State::Held && !likeFile.empty()) {
      if (const pid_t other = ControlFileHolder(dirFd, likeFile); other >= 0) {
        // Another copy holds the control file in its place: the lock file
        // this one made is not left behind.
        if (lockFile.made) ::unlinkat(dirFd, name.c_str(), 0);
        ::close(lockFile.fd);
        lockFile = Try{};
        lockFile.state = State::HeldByOther;
        lockFile.holder = other;
      }
    }
    Try taken = lockFile;
    if (lockFile.cannotBeMade && !likeFile.empty()) {
      taken = TryFile(dirFd, likeFile, false, false, likeFile);
      struct stat st {};
      if (taken.state == State::Held && ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        ::close(taken.fd);
        continue;
      }
      if (taken.state == State::Unavailable) {
        taken.problem = lockFile.problem + "; in its place, " + Printable(likeFile) + " " + taken.problem;
      }
      taken.made = false;
    }
    state_ = taken.state;
    holder_ = taken.holder;
    if (holder_ != 0) holderName_ = ProcessName(holder_);
    problem_ = taken.problem;
    if (taken.state == State::Held) {
      dirFd_ = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
      onLockFile_ = !lockFile.cannotBeMade;
      if (onLockFile_) {
        Hold(taken.fd, taken.made, taken.dirBefore, taken.dirAfter);
      } else {
        fd_ = taken.fd;
      }
    }
    return;
  }
  problem_ = "could not be locked (it was made and taken by another copy, or removed, " + std::to_string(kTries) +
             " times while this one tried)";
}

void EditLock::Hold(int fd, bool made, const struct stat& before, const struct stat& after) {
  fd_ = fd;
  made_ = made;
  (void)::fstat(fd, &locked_);
  dirBefore_[0] = before.st_atim;
  dirBefore_[1] = before.st_mtim;
  dirAfter_ = after.st_mtim;
  // Without a descriptor of the directory the lock file cannot be removed.
  if (dirFd_ >= 0) ArmSignals(dirFd_, locked_);
}

void EditLock::Renew() {
  if (fd_ < 0 || !onLockFile_ || dirFd_ < 0) return;
  struct stat there {};
  if (::fstatat(dirFd_, kLockFileName.data(), &there, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(there, locked_)) return;
  // Removed (or replaced) while this copy ran: this copy holds a file of no
  // name, and takes the name again.
  DisarmSignals(dirFd_);
  ::close(fd_);
  fd_ = -1;
  for (int round = 0; round < kTries; ++round) {
    Try again = TryFile(dirFd_, std::string(kLockFileName), true, true, likeFile_);
    if (again.moved) continue;
    if (again.state == State::Held) {
      // The directory was changed by the removal: its times are not put back.
      Hold(again.fd, false, again.dirBefore, again.dirAfter);
    }
    return;
  }
}

void EditLock::Release() {
  if (fd_ < 0) {
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
    return;
  }
  if (onLockFile_ && dirFd_ >= 0) {
    // Removed while the lock is still held, so that a copy that opened the
    // file meanwhile finds it has no name once it gets the lock; and before
    // the handlers let go of it, so that a signal at any moment finds either
    // the lock file to remove or nothing of it.
    struct stat dir {};
    const bool untouched =
        made_ && ::fstat(dirFd_, &dir) == 0 && dir.st_mtim.tv_sec == dirAfter_.tv_sec &&
        dir.st_mtim.tv_nsec == dirAfter_.tv_nsec;
    RemoveLockFile(dirFd_, static_cast<unsigned long long>(locked_.st_dev),
                   static_cast<unsigned long long>(locked_.st_ino));
    DisarmSignals(dirFd_);
    // Nothing but the lock file came and went: the directory is as it was
    // found, and so is its modification time (where the user may set it).
    if (untouched) (void)::utimensat(dirFd_, ".", dirBefore_, 0);
  }
  ::close(fd_);
  fd_ = -1;
  ::close(dirFd_);
  dirFd_ = -1;
}

EditLock::~EditLock() { Release(); }

std::string EditLock::Refusal() const {
  // Named as the data files are, without the directory.
  if (state_ == State::Unavailable) return std::string(kLockFileName) + ": " + problem_;
  std::string by;
  if (holder_ != 0) {
    by = " by process " + std::to_string(holder_);
    if (!holderName_.empty()) by += " (" + Printable(holderName_) + ")";
  } else {
    by = " by another copy of nvman";
  }
  return "the control file of this directory is already being edited" + by +
         "; only one copy may work in a directory at a time";
}

}  // namespace nv
