// The settings from the command line, without a terminal: --list (and
// --list --json), --get NAME, --set NAME=VALUE (and --set ... --print) and
// --check. They read the files as a session's start does, and --set saves
// through the session's Save.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace nv {

class FileSystem;

struct ScriptRequest {
  enum class Action { List, Get, Set, Check };
  Action action = Action::List;
  bool json = false;              // --list --json
  std::string name;               // --get NAME
  std::vector<std::string> sets;  // --set: the arguments as typed, in order
  bool print = false;             // --set ... --print: write nothing, print what Save would write
};

// Run before a --set that writes reads the files: takes what a session takes
// before it starts (the lock; no interrupted save in place), and returns 0 to
// go on, or the exit status after telling err why not.
using WriteGuard = std::function<int(std::ostream& err)>;

// Carries out the request on the files and returns the exit status:
// - --list: 0; --get: 0, 1 when the setting is absent;
// - --set: 0 saved (or printed), 2 a value refused;
// - --check: 0 when the file is exactly what a Save writes, 1 otherwise;
// - 2 for a name that is no setting, 1 for a file that cannot be read or
//   saved, or standard output that cannot be written.
// Values go to out as their bytes, and so do --check's findings; messages,
// and what a Save leaves out, go to err. directory is the data directory,
// named when QUICKCFG.DAT is missing.
int RunScript(const ScriptRequest& request, FileSystem& files, std::ostream& out, std::ostream& err,
              const std::filesystem::path& directory, const WriteGuard& guard = {});

}  // namespace nv
