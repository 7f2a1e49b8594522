// The real nvman binary, run as a child process on a pseudo-terminal of
// 80 x 25, with each of its standard streams on the terminal, a pipe,
// /dev/null or closed; what it sends the terminal is read into a model of one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/terminal_model.h"

namespace nv::test {

class TerminalProcess {
 public:
  enum class Stream { Terminal, Pipe, DevNull, Closed };

  struct Options {
    std::filesystem::path program;
    std::vector<std::string> args;
    std::filesystem::path directory;  // the working directory
    Stream in = Stream::Terminal;
    Stream out = Stream::Terminal;
    bool errClosed = false;  // standard error closed; otherwise a pipe
    std::optional<std::string> term = "xterm-256color";  // nullopt: TERM is not set
    std::string lang = "C.UTF-8";                          // LANG
    std::vector<std::string> environment;                  // more NAME=value
    // The model answers cursor position queries as the terminal would, and
    // repeats with REP; either can be turned off.
    bool answers = true;
    bool repeats = true;
    Charset charset = Charset::Utf8;  // how the model reads the terminal's bytes
    Codeset letters = Codeset::Ascii;
  };

  explicit TerminalProcess(Options options);
  ~TerminalProcess();  // kills the child if it still runs
  TerminalProcess(const TerminalProcess&) = delete;
  TerminalProcess& operator=(const TerminalProcess&) = delete;

  // Sends bytes as typed at the terminal.
  void Type(const std::string& bytes);
  // Reads what the child sends until ready(model) holds; false after 10 s.
  bool WaitFor(const std::function<bool(const TerminalModel&)>& ready);
  // Waits for the child's end (at most 10 s, then kills it) and returns its
  // wait status; everything it sent has been read by then.
  int Wait();
  // Ends the child with a signal and returns its wait status.
  int Kill(int signal);

  const TerminalModel& Screen() const { return model_; }
  // Everything the child sent the terminal, and its standard output and error.
  const std::string& TerminalBytes() const { return terminal_; }
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  // Reads what is there within timeoutMs; false when nothing can come any more.
  bool Pump(int timeoutMs);

  TerminalModel model_;
  bool answers_ = true;
  pid_t pid_ = -1;
  int status_ = 0;
  int master_ = -1, outPipe_ = -1, errPipe_ = -1;
  std::string terminal_, out_, err_;
};

// Characters col1..col2 of a row of the terminal, as UTF-8.
std::string TerminalText(const TerminalModel& terminal, int row, int col1, int col2);

// The exit status of a wait status, or 128 + the signal that ended it.
int ExitCode(int waitStatus);

}  // namespace nv::test
