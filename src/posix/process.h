// What the program learns about its own process before it starts: where its
// executable lies, whether it was given a terminal, and the locale's codeset;
// and writing whole to one of its streams.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nv {

// The executable's full path, symbolic links resolved; empty when the system
// does not tell.
std::filesystem::path ExecutablePath();

// Why standard input and output are not a terminal to run in ("standard input
// is closed", "standard output is not a terminal"); empty when both are
// terminals. Opens nothing, so that a closed descriptor stays closed.
std::string StandardStreamProblem();

// Writes all of bytes to the descriptor (again after a short write or an
// interruption); 0, or the error number of the write that failed.
int WriteWhole(int fd, std::string_view bytes);

// The codeset of the locale the environment sets for LC_CTYPE
// (nl_langinfo(CODESET)); where that locale is not installed, the codeset its
// name gives ("de_DE.ISO-8859-1"). The program's own locale stays "C".
std::string LocaleCodeset();

}  // namespace nv
