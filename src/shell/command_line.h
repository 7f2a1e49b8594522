// The Unix command line of nvman: options read with getopt_long, and the words
// that are left over, which stand for the DOS command line ("M": monochrome).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/screen_writer.h"

namespace nv {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool monochrome = false;  // -m, --mono: as the DOS argument M
  bool print = false;       // --print: show the settings without a terminal
  bool noLock = false;      // --no-lock: start even when the edit lock cannot be taken
  bool ignoreInterruptedSave = false;  // start although a save written in place was cut short
  std::optional<Charset> charset;  // --charset, --cp437, --utf8; the last one given counts
  bool repeat = true;              // false: --no-rep
  std::string directory = ".";     // -d, --dir: where the data files are
  // The words that are not options, joined by blanks, as DOS would pass them,
  // and one by one.
  std::string dosLine;
  std::vector<std::string> dosWords;
  // What was wrong with the command line, for "nvman: ..."; empty when nothing.
  std::string error;
};

// Reads the arguments (without the program name). "--" ends the options; the
// words behind it are DOS words even when they begin with "-".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help and of --version.
std::string UsageText();
std::string VersionText();

// The option that starts the program on a control file whose save in place was cut short.
inline constexpr const char* kIgnoreInterruptedSaveOption = "--ignore-interrupted-save";

// The hint behind a usage error, on the same line.
inline constexpr const char* kUsageHint = "; nvman --help lists the options";

}  // namespace nv
