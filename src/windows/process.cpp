/*
 * Asks Win32 about the command line, the executable, the standard handles and directories, and
 * moves whole inputs and outputs through raw handles. Failures come back as values: an empty
 * result, a text to show, or a system error code, with 0 for success. The functions hand no state
 * to one another; BinaryStandardStreams alone leaves a lasting change, the mode of the three C
 * streams.
 */
#include "windows/process.h"

// windows.h first: shellapi.h stands on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "windows/wide_text.h"

namespace nv {

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  // Word 0 is the program's name, so the loop starts at 1; a failed split leaves words null and
  // gives no arguments.
  for (int i = 1; words != nullptr && i < count; ++i) args.push_back(Narrow(words[i]));
  if (words != nullptr) LocalFree(words);
  return args;
}

std::filesystem::path ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A count below the buffer's size is the full length without the terminator. A count equal to
    // it means the path was cut, and a buffer twice as large is tried: 260, 520 and so on up to
    // 33280, the last size.
    if (n < path.size()) {
      path.resize(n);
      return std::filesystem::path(path);
    }
    if (path.size() > 32768) return {};
    path.resize(path.size() * 2);
  }
}

std::string ConsoleStreamProblem() {
  const struct {
    DWORD id;
    const char* name;
  } streams[] = {{STD_INPUT_HANDLE, "standard input"}, {STD_OUTPUT_HANDLE, "standard output"}};
  for (const auto& s : streams) {
    const HANDLE h = GetStdHandle(s.id);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return std::string(s.name) + " is closed";
    DWORD mode = 0;
    // The call succeeds for console handles only, so a stream redirected to a file or pipe is
    // found here.
    if (!GetConsoleMode(h, &mode)) return std::string(s.name) + " is not a console";
  }
  return "";
}

void BinaryStandardStreams() {
  // Text already buffered goes out in the mode it was written under.
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

unsigned long WriteStandardOutput(std::string_view bytes) {
  const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD chunk = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
    if (!WriteFile(h, bytes.data(), chunk, &put, nullptr)) return GetLastError();
    // A write that succeeds without progress would otherwise repeat forever.
    if (put == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(put);
  }
  return 0;
}

std::string DirectoryProblem(const std::filesystem::path& path) {
  const std::wstring wide = path.wstring();
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return SystemErrorText(GetLastError());
  if ((attrs & FILE_ATTRIBUTE_DIRECTORY) == 0) return "it is not a directory";
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((path / L"*").wstring().c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // The root of an empty drive has no . or .. entries, so finding nothing there is no failure.
    if (error != ERROR_FILE_NOT_FOUND) {
      return SystemErrorText(error) + " (nvman needs to list the directory to find its files)";
    }
  } else {
    FindClose(find);
  }
  return "";
}

bool IsDirectory(const std::filesystem::path& path) {
  const DWORD attrs = GetFileAttributesW(path.wstring().c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<unsigned> ConsoleOutputCodePage(bool output) {
  const HANDLE h = GetStdHandle(output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (h == nullptr || h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return std::nullopt;
  return GetConsoleOutputCP();
}

unsigned long ReadWhole(const std::filesystem::path& path, std::string& text, std::size_t limit) {
  const bool input = path.empty();
  const HANDLE h = input ? GetStdHandle(STD_INPUT_HANDLE)
                         : CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return input ? ERROR_INVALID_HANDLE : GetLastError();
  unsigned long error = 0;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) {
      error = GetLastError();
      if (error == ERROR_BROKEN_PIPE) error = 0;  // a pipe's end
      break;
    }
    if (got == 0) break;
    text.append(buffer, got);
    // text is appended to, so what it held before counts too. Starting empty with a limit of
    // 100000, two full reads make 131072 and stop here, with those bytes left in text.
    if (text.size() > limit) {
      error = ERROR_FILE_TOO_LARGE;
      break;
    }
  }
  // Standard input's handle belongs to the process and stays open.
  if (!input) CloseHandle(h);
  return error;
}

}  // namespace nv
