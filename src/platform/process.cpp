/*
 * Queries the system about the running process and writes byte strings to descriptors; the
 * functions are independent of each other, but LocaleCodeset switches the process-wide LC_CTYPE
 * while it runs.
 */
#include "platform/process.h"

#include "platform/glyphs.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <system_error>

namespace nv {

std::filesystem::path ExecutablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

std::string StandardStreamProblem() {
  const struct {
    int fd;
    const char* name;
  } streams[] = {{STDIN_FILENO, "standard input"}, {STDOUT_FILENO, "standard output"}};
  for (const auto& s : streams) {
    // Tested before isatty, which fails on a closed descriptor too and would blur the two
    // messages.
    if (fcntl(s.fd, F_GETFD) == -1 && errno == EBADF) return std::string(s.name) + " is closed";
    if (isatty(s.fd) != 1) return std::string(s.name) + " is not a terminal";
  }
  return "";
}

int WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    // A zero return sets no errno and makes no progress, so retrying could loop forever.
    if (put == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

std::string LocaleCodeset() {
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    // Copied into the string at once: the setlocale call below may overwrite the C library's
    // buffer.
    codeset = nl_langinfo(CODESET);
  } else {
    // The locale the variables name, in the order the C library reads them.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value != nullptr && *value != '\0') {
        codeset = CodesetOfLocaleName(value);
        break;
      }
    }
  }
  std::setlocale(LC_CTYPE, "C");
  return codeset;
}

}  // namespace nv
