// What the program learns about its own process before it starts: where its
// executable lies, whether it was given a terminal, and the locale's codeset.
#pragma once

#include <filesystem>
#include <string>

namespace nv {

// The executable's full path, symbolic links resolved; empty when the system
// does not tell.
std::filesystem::path ExecutablePath();

// Why standard input and output are not a terminal to run in ("standard input
// is closed", "standard output is not a terminal"); empty when both are
// terminals. Opens nothing, so that a closed descriptor stays closed.
std::string StandardStreamProblem();

// The codeset of the locale the environment sets for LC_CTYPE
// (nl_langinfo(CODESET)); where that locale is not installed, the codeset its
// name gives ("de_DE.ISO-8859-1"). The program's own locale stays "C".
std::string LocaleCodeset();

}  // namespace nv
