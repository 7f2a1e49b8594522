#include "posix/process.h"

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
  std::string path(256, '\0');
  for (;;) {
    const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
    if (got <= 0) return {};
    if (static_cast<std::size_t>(got) < path.size()) {
      path.resize(static_cast<std::size_t>(got));
      return path;
    }
    path.resize(path.size() * 2);  // cut short: a longer path
  }
}

std::string StandardStreamProblem() {
  const struct {
    int fd;
    const char* name;
  } streams[] = {{STDIN_FILENO, "standard input"}, {STDOUT_FILENO, "standard output"}};
  for (const auto& s : streams) {
    if (isatty(s.fd) == 1) continue;
    return std::string(s.name) + (errno == EBADF ? " is closed" : " is not a terminal");
  }
  return "";
}

int WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

// A locale whose name says its codeset ("C.UTF-8", "de_DE.ISO-8859-1") or is
// the C locale has that codeset: the locale's files are read only for a name
// that does not say it ("de_DE"). Where the locale is not installed, its
// name's codeset is taken all the same.
std::string LocaleCodeset() {
  // The locale the variables name, in the order the C library reads them.
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name.empty() || name == "C" || name == "POSIX") return "ANSI_X3.4-1968";
  if (std::string codeset = CodesetOfLocaleName(name); !codeset.empty()) return codeset;
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, "C");
  return codeset;
}

}  // namespace nv
