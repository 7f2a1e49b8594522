// Running the program: start-up, then the dispatch loop until Save, Quit or a
// fatal error.
#pragma once

#include <string>
#include <string_view>

#include "app/program.h"

namespace nv {

class TextScreen;
class Keyboard;
class FileSystem;
struct Transfer;

struct ProgramResult {
  int status = 0;
  // Raw bytes for standard error once the terminal has been given back (the
  // fatal line).
  std::string consoleText;
  // A file error, naming the file and what went wrong.
  std::string errorText;
  // What the Save left out and how it went, for standard error.
  std::string reportText;
};

// Watches a run from outside (tests): the program once it exists, and every
// screen the dispatch loop enters.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void ProgramCreated(Program&) {}
  virtual void ScreenEntered(Program&, const Transfer&) {}
};

// What the Unix command line adds to the DOS one.
struct RunOptions {
  bool monochrome = false;  // as if the DOS command line were "M"
  HelpPlaces help;
};

// commandLine stands for the DOS command line: the arguments joined by blanks.
ProgramResult RunProgram(std::string_view commandLine, TextScreen& screen, Keyboard& keyboard,
                         FileSystem& files, RunObserver* observer = nullptr,
                         const RunOptions& options = {});

// Runs one screen and returns the one it hands control to.
Transfer Dispatch(Program& program, const Transfer& transfer);

}  // namespace nv
