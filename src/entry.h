// The program's flow from its command line to its exit status, written once
// for every system: what it needs of the system (the standard streams, the
// directory's files, the lock, the terminal or console, the process) it asks
// of a System, which each wing's main supplies.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/glyphs.h"
#include "platform/text_out.h"
#include "platform/text_screen.h"
#include "shell/command_line.h"

namespace nv {

class Keyboard;

// One system's side of the program, holding what it opens (the files, the
// lock, the help shelf) until the program ends.
class System {
 public:
  virtual ~System() = default;

  // Where a session runs, as the messages name it: "terminal" or "console".
  virtual const char* Device() const = 0;
  // What comes before the command line is read.
  virtual void Prepare() = 0;
  virtual std::vector<std::string> Arguments() = 0;
  virtual TextOut& Output() = 0;
  virtual TextOut& Errors() = 0;
  // The text written whole to standard output; the reason when it was not.
  virtual std::optional<std::string> WriteOutput(const std::string& text) = 0;

  // Why the data directory cannot be worked in (its message and exit
  // status); status 0 when it can.
  struct Problem {
    std::string text;
    int status = 0;
  };
  virtual Problem DirectoryProblem(const std::string& dir) = 0;
  virtual bool IsDirectory(const std::string& name) = 0;
  // The data directory in full; as given where it cannot be resolved.
  virtual std::filesystem::path FullDirectory(const std::string& dir) = 0;
  // A closed standard stream held, where the system would give its number to
  // the next file opened.
  virtual void HoldClosedStandardStreams() = 0;
  // The file name names ("-": standard input) read whole, no larger than
  // kMaxFileSize; the reason when it could not be.
  virtual std::optional<std::string> ReadFile(const std::string& name, std::string& text) = 0;
  // The charset a person reads standard output (or error) in; none when it
  // is no terminal or console.
  virtual std::optional<CharsetChoice> StreamCharset(bool output, const CommandLine& command) = 0;

  // The data directory's files, opened once.
  virtual FileSystem& OpenFiles(const std::string& dir) = 0;
  // The lock of the opened files: taken, and what the flow asks of it.
  virtual void Lock() = 0;
  virtual bool LockHeld() = 0;
  virtual bool LockUnavailable() = 0;
  virtual std::string LockRefusal() = 0;
  // What follows a lock taken, before the files are read.
  virtual void Locked() = 0;
  virtual void Unlock() = 0;

  // Why a session cannot run on the standard streams; empty when it can.
  virtual std::string StreamProblem() = 0;
  // Why a session cannot run where the streams are right (the terminal's
  // kind); empty when it can.
  virtual std::string SessionProblem() = 0;
  // The installed help file's directory, opened when first asked for.
  virtual FileSystem* HelpShelf() = 0;
  // The session: run on the terminal or console taken over, given back
  // after. Whether it was ended (by the system, or by the end of its input).
  struct Ending {
    bool ended = false;
    bool inputEnded = false;
  };
  virtual Ending Session(const CommandLine& command, TextScreen& screen,
                         const std::function<void(Keyboard&)>& run) = 0;
  // What to tell once the session is over; empty when nothing.
  virtual std::string SessionWarning() = 0;
  // The exit status of a session the system ended.
  virtual int EndedStatus() = 0;
};

// The program on the system given: its exit status.
int RunNvman(System& system);

}  // namespace nv
