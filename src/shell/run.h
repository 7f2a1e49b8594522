// Running the program: start-up, then the dispatch loop until Save, Quit or a
// fatal error.
#pragma once

#include <string>
#include <string_view>

namespace nv {

class TextScreen;
class Keyboard;
class FileSystem;
struct Program;
struct Transfer;

struct ProgramResult {
  int status = 0;
  // Raw bytes for the terminal once it has been given back (the fatal line).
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

// commandLine stands for the DOS command line: the arguments joined by blanks.
ProgramResult RunProgram(std::string_view commandLine, TextScreen& screen, Keyboard& keyboard,
                         FileSystem& files, RunObserver* observer = nullptr);

// Runs one screen and returns the one it hands control to.
Transfer Dispatch(Program& program, const Transfer& transfer);

}  // namespace nv
