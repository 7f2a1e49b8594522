// The Unix command line of nvman: options read from one table of them (long
// ones by their name or a start of it that names one alone), and the words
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
  bool forceRepeat = false;        // --rep; the last of --rep and --no-rep counts
  std::string directory = ".";     // -d, --dir: where the data files are
  // The settings without a session: --list (--json), --get NAME, --set
  // NAME=VALUE (repeatable; with --print, nothing written), --apply FILE
  // (likewise), --check.
  bool list = false;
  bool json = false;
  std::optional<std::string> get;
  std::vector<std::string> sets;
  std::optional<std::string> apply;
  bool check = false;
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

// True when the command line asks for --list, --get, --set, --apply or --check.
bool IsScripting(const CommandLine& command);

// Every option as typed in full: "--dir", "-d", ..., in the table's order.
std::vector<std::string> OptionNames();

// The text of --help and of --version.
std::string UsageText();
std::string VersionText();

// The option that starts the program on a control file whose save in place was cut short.
inline constexpr const char* kIgnoreInterruptedSaveOption = "--ignore-interrupted-save";

// The hint behind a usage error, on the same line.
inline constexpr const char* kUsageHint = "; nvman --help lists the options";

}  // namespace nv
