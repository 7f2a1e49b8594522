#include "windows/edit_lock.h"

#include <windows.h>

#include <cstdlib>

#include "windows/wide_text.h"

namespace nv {
namespace {

// The holder's process number as the lock file holds it: decimal digits.
unsigned long ReadHolder(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  char text[24] = {};
  DWORD got = 0;
  const BOOL ok = ReadFile(h, text, sizeof text - 1, &got, nullptr);
  CloseHandle(h);
  if (!ok || got == 0) return 0;
  text[got] = '\0';
  return std::strtoul(text, nullptr, 10);
}

}  // namespace

WindowsEditLock::WindowsEditLock(const std::filesystem::path& directory) {
  const std::wstring path =
      (directory / std::wstring(kWindowsLockFileName.begin(), kWindowsLockFileName.end())).wstring();
  // Others may read it (to tell who holds it), and must allow its removal;
  // nobody else may open it for writing, which is what a second copy tries.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
      state_ = State::HeldByOther;
      holder_ = ReadHolder(path);
    } else {
      problem_ = "could not be opened (" + SystemErrorText(error) + ")";
    }
    return;
  }
  file_ = h;
  state_ = State::Held;
  const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
  DWORD written = 0;
  SetEndOfFile(h);
  WriteFile(h, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
}

WindowsEditLock::~WindowsEditLock() {
  if (file_ != nullptr) CloseHandle(static_cast<HANDLE>(file_));
}

std::string WindowsEditLock::Refusal() const {
  if (state_ == State::Unavailable) return std::string(kWindowsLockFileName) + ": " + problem_;
  const std::string by = holder_ != 0 ? " by process " + std::to_string(holder_) : " by another copy of nvman";
  return "the control file of this directory is already being edited" + by +
         "; only one copy may work in a directory at a time";
}

}  // namespace nv
