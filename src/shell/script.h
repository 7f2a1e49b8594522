// The settings from the command line, without a terminal: --list (and
// --list --json), --get NAME, --set NAME=VALUE and --apply FILE (each also
// with --print) and --check. They read the files as a session's start does, and --set saves
// through the session's Save.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/glyphs.h"
#include "platform/text_out.h"

namespace nv {

class FileSystem;

struct ScriptRequest {
  enum class Action { List, Get, Set, Apply, Check };
  Action action = Action::List;
  bool json = false;              // --list --json
  std::string name;               // --get NAME
  std::vector<std::string> sets;  // --set: the arguments as typed, in order
  // --apply FILE: the file's name as typed ("-": standard input), and its text.
  std::string applyName;
  std::string applyText;
  bool print = false;  // --set or --apply with --print: write nothing, print what Save would write
  // Where standard output is a terminal, the charset it shows: values are
  // shown in it for a person, every control byte escaped. None (a pipe, a
  // file): the bytes as a Save writes them.
  std::optional<CharsetChoice> terminal;
  // Whether a message may show a typed character beyond ASCII as itself:
  // standard error is no terminal, or one that shows UTF-8.
  bool utf8Messages = true;
};

// The exit statuses of the scripting options: a file error has one of its
// own, apart from every answer a script asks for.
enum ScriptStatus : int {
  kScriptDone = 0,
  // A file that cannot be read or saved (QUICKCFG.DAT missing, the lock not
  // to be taken, standard output that cannot be written).
  kScriptFileError = 1,
  kScriptRefused = 2,  // a usage error: a name that is no setting, a value refused
  kScriptNo = 3,       // --get: the setting is not set; --check: a Save would change the file
};

// Run before a --set or --apply that writes reads the files: takes what a session takes
// before it starts (the lock; no interrupted save in place), and returns 0 to
// go on, or the exit status after telling err why not.
using WriteGuard = std::function<int(TextOut& err)>;

// Carries out the request on the files and returns its ScriptStatus. Values
// go to out (as their bytes, or as request.terminal shows them); every
// message, --check's findings and what a Save leaves out among them, goes to
// err. directory is the data directory, named when QUICKCFG.DAT is missing.
int RunScript(const ScriptRequest& request, FileSystem& files, TextOut& out, TextOut& err,
              const std::filesystem::path& directory, const WriteGuard& guard = {});

}  // namespace nv
