// The terminal backend: the text screen and the keyboard on a POSIX terminal.
// While the program waits for a key, page 0 is brought to the terminal; keys
// are decoded from the terminal's bytes into the program's key codes.
//
// Signals: every signal that would end the program ends it with the terminal
// given back first. In a key read, or while the terminal does not take the
// output, TerminalEnded is thrown (the caller restores the terminal and ends
// as the signal would, writing nothing); anywhere else (reading a file, say) a
// handler gives the terminal back and ends the program at once; so it does
// for a fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS). SIGXFSZ is ignored while a Terminal exists: a
// write beyond a file-size limit fails with EFBIG instead. A resize redraws;
// Ctrl-Z suspends with the terminal restored and redraws on resume.
//
// Before the first frame the terminal is asked whether it repeats (REP) and
// whether it decodes UTF-8 (platform/terminal_probe.h), where TERM and the
// command line leave that open. The questions go out as the terminal is taken
// over and their answers are awaited only when the first frame is about to
// go, which is drawn meanwhile; keys typed before it keep their order.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/screen_writer.h"

namespace nv {

class TextScreen;

struct TerminalOptions {
  // The character set to send; by default the one ChooseProfile takes for
  // TERM and the codeset.
  std::optional<Charset> charset;
  // The codeset of the locale (nl_langinfo(CODESET) once LC_CTYPE is set
  // from the environment).
  std::string codeset = "UTF-8";
  // REP where the terminal shows that it repeats; always (--rep); never (--no-rep).
  RepeatChoice repeat = RepeatChoice::Ask;
  // How long the first frame waits at most for the terminal's answers to the
  // questions asked before it (platform/terminal_probe.h), counted from when
  // they go, as the terminal is taken over. A terminal that does not answer
  // within it gets the screen without REP and in the locale's charset; an
  // answer that comes later is read and dropped. 0: nothing is asked.
  int answerWaitMs = 300;
  // The terminal's name; by default the TERM variable.
  std::optional<std::string> term;
  // The terminal's input and output.
  int inFd = 0;
  int outFd = 1;
};

// Thrown out of a key read when a signal or the loss of the terminal ends the
// program. Not a std::exception, so that nothing on the way takes it for an
// error of its own.
struct TerminalEnded {
  int signal;  // the signal; 0 when the terminal's input ended
};

class Terminal {
 public:
  // Takes over the terminal on standard input and output when the program
  // first waits for a key; until then the terminal is left as it is.
  Terminal(TextScreen& screen, const TerminalOptions& options);
  ~Terminal();  // restores the terminal
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Keyboard& GetKeyboard();
  // Gives the terminal back as it was found (idempotent).
  void Restore();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nv
