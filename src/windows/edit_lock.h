// One copy of the program at a time in a directory, on Windows: the lock file
// nvman.lock of the directory held open, shared with no other writer, from
// before the console is taken over until the program ends. The file is opened
// to be deleted when it is closed, so that it goes with the program however
// the program ends; it holds the holder's process number, which a second copy
// reads to say who holds it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nv {

// The lock file's name in the data directory.
inline constexpr std::string_view kWindowsLockFileName = "nvman.lock";

class WindowsEditLock {
 public:
  enum class State {
    Held,         // this process holds the lock
    HeldByOther,  // another process does
    Unavailable,  // the lock could not be taken at all (see Problem)
  };

  // Tries to take the lock of directory, without waiting.
  explicit WindowsEditLock(const std::filesystem::path& directory);
  ~WindowsEditLock();
  WindowsEditLock(const WindowsEditLock&) = delete;
  WindowsEditLock& operator=(const WindowsEditLock&) = delete;

  State GetState() const { return state_; }
  bool Held() const { return state_ == State::Held; }
  // The process that holds it, 0 when that cannot be told.
  unsigned long Holder() const { return holder_; }
  // Why the lock is unavailable: "could not be opened (Access is denied.)".
  const std::string& Problem() const { return problem_; }
  // The message for a copy that may not start, as the POSIX lock words it.
  std::string Refusal() const;

 private:
  void* file_ = nullptr;  // the HANDLE held open
  State state_ = State::Unavailable;
  unsigned long holder_ = 0;
  std::string problem_;
};

}  // namespace nv
