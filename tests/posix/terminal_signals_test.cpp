// Every signal that would end the program ends it with the terminal given back
// first, whatever the program is doing when it comes: waiting for a key, busy
// outside the terminal (a file that does not answer), or writing to a
// terminal that has stopped reading. Each case runs a terminal in a child
// process on a pseudo-terminal and checks how the child ended, the terminal's
// modes and the last bytes it was sent.
#include "posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_screen.h"
#include "support/emulation.h"
#include "support/pty.h"

namespace nv {
namespace {

using test::Pty;

// The give-back after the block cursor of the line editor's insert mode was
// shown: colours, the terminal's own cursor style, the cursor, a cleared
// screen, autowrap, the cursor keys in normal mode, the main screen.
const std::string kGiveBack = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[2J\x1b[H\x1b[?7h\x1b[?1l\x1b[?1049l";

enum class Moment {
  KeyWait,        // waiting for a key
  Work,           // outside the terminal, in a read that never returns
  OutputStalled,  // writing the screen to a terminal that does not read
  PipeStalled,    // the same, to an output that is no terminal (and cannot be opened afresh)
  Fault,          // the program itself raises it (a crash, or abort())
};

const char* Name(Moment m) {
  switch (m) {
    case Moment::KeyWait: return "in the key wait";
    case Moment::Work: return "in a read that never returns";
    case Moment::OutputStalled: return "with the output stalled";
    case Moment::PipeStalled: return "with the output to a pipe stalled";
    case Moment::Fault: return "raised by the program";
  }
  return "";
}

// What the program's main does when a key read ends by a signal.
[[noreturn]] void EndAsMainDoes(Terminal& terminal, int sig) {
  terminal.Restore();
  if (sig != SIGQUIT) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
  _exit(128 + sig);
}

[[noreturn]] void RunChild(const Pty& pty, Moment moment, int sig, int readyFd, int neverFd, int pipeOut,
                           bool lines) {
  // Started with every signal at its default action, as from a shell (a
  // sanitizer's own handlers would report a fault instead of ending by it).
  for (int s = 1; s < NSIG; ++s) {
    if (s != SIGKILL && s != SIGSTOP) std::signal(s, SIG_DFL);
  }
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  TextScreen screen;
  screen.SetCursorShape(CursorShape{4, 7});  // the insert cursor: a block
  TerminalOptions options;
  options.term = "xterm-256color";
  if (lines) options.codeset = "ANSI_X3.4-1968";  // the lines through the VT100 set
  options.inFd = pty.Slave();
  options.outFd = moment == Moment::PipeStalled ? pipeOut : pty.Slave();
  Terminal terminal(screen, options);
  try {
    if (terminal.GetKeyboard().PollKey()) _exit(90);
    if (write(readyFd, "r", 1) != 1) _exit(91);
    switch (moment) {
      case Moment::KeyWait:
        terminal.GetKeyboard().ReadKey();
        _exit(92);
      case Moment::Work: {
        char c;
        if (read(neverFd, &c, 1) >= 0) _exit(93);
        _exit(94);
      }
      case Moment::OutputStalled:
      case Moment::PipeStalled:
        // Every cell changes every time: each update is a whole screen.
        for (int round = 0;; ++round) {
          for (int row = 1; row <= TextScreen::kRows; ++row) {
            for (int col = 1; col <= TextScreen::kCols; ++col) {
              const int n = (round + col) % 27;
              screen.PutCell(row, col, n == 26 ? 0xCD : static_cast<std::uint8_t>('A' + n), 0x07);
            }
          }
          terminal.GetKeyboard().PollKey();
        }
      case Moment::Fault:
        if (sig == SIGABRT) std::abort();
        raise(sig);
        _exit(95);
    }
  } catch (const TerminalEnded& e) {
    EndAsMainDoes(terminal, e.signal);
  }
  _exit(96);
}

// Everything the pseudo-terminal holds for its reader.
std::string Drain(int master) {
  std::string out;
  char buffer[65536];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return out;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// waitpid with a deadline: a child that does not end is killed, and reported.
bool WaitFor(pid_t pid, int& status, int seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

void Check(Moment moment, int sig, bool lines = false) {
  SCOPED_TRACE(std::string(strsignal(sig)) + " " + Name(moment) + (lines ? " with the line-drawing set" : ""));
  Pty pty;
  const termios before = pty.Modes();
  const int flagsBefore = fcntl(pty.Slave(), F_GETFL);
  int ready[2], never[2], output[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(never), 0);
  ASSERT_EQ(pipe(output), 0);
  const int pipeFlagsBefore = fcntl(output[1], F_GETFL);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) RunChild(pty, moment, sig, ready[1], never[0], output[1], lines);
  close(ready[1]);
  char r = 0;
  ASSERT_EQ(read(ready[0], &r, 1), 1) << "the child did not take the terminal over";
  close(ready[0]);

  std::string shown;
  if (moment == Moment::OutputStalled || moment == Moment::PipeStalled) {
    // The reader stops: what the child writes piles up until it can write no more.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  } else {
    shown = Drain(pty.Master());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // into the wait or the read
  }
  if (moment != Moment::Fault) kill(pid, sig);

  int status = 0;
  const bool ended = WaitFor(pid, status, 10);
  close(never[0]);
  close(never[1]);
  const int pipeFlagsAfter = fcntl(output[1], F_GETFL);
  close(output[0]);
  close(output[1]);
  ASSERT_TRUE(ended) << "the signal did not end the program";
  if (sig == SIGQUIT) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGQUIT) << "status " << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
  }
  if (moment == Moment::PipeStalled) {
    EXPECT_EQ(pipeFlagsAfter, pipeFlagsBefore) << "the pipe's flags as they were";
  } else {
    const std::string sent = shown + Drain(pty.Master());
    // SI first where the line-drawing set may be shifted out.
    const std::string giveBack = (lines ? "\x0f" : "") + kGiveBack;
    ASSERT_GE(sent.size(), giveBack.size());
    EXPECT_EQ(sent.substr(sent.size() - giveBack.size()), giveBack) << "the last bytes sent give the terminal back";
  }
  const termios after = pty.Modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(fcntl(pty.Slave(), F_GETFL), flagsBefore) << "the descriptor's flags as they were";
}

// The signals that end a program by default, but for the faults below.
// Under qemu-user SIGRTMAX is left out: qemu keeps the last real-time
// signals of the host for itself and cannot deliver it to the program.
std::vector<int> EndingSignals() {
  std::vector<int> v = {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                        SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGXCPU, SIGRTMIN};
  if (!test::kUnderEmulation) v.push_back(SIGRTMAX);
  return v;
}

TEST(TerminalSignalsTest, EndingSignalsGiveTheTerminalBackInTheKeyWait) {
  for (int sig : EndingSignals()) Check(Moment::KeyWait, sig);
}

TEST(TerminalSignalsTest, EndingSignalsGiveTheTerminalBackOutsideTheTerminal) {
  for (int sig : EndingSignals()) Check(Moment::Work, sig);
}

TEST(TerminalSignalsTest, EndingSignalsGiveTheTerminalBackWhenItStopsReading) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1}) Check(Moment::OutputStalled, sig);
  for (int sig : {SIGTERM, SIGUSR1}) Check(Moment::PipeStalled, sig);
}

TEST(TerminalSignalsTest, FaultsGiveTheTerminalBack) {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) Check(Moment::Fault, sig);
}

// Ctrl-Z in the key wait: the terminal is given back before the program
// stops, and taken over again, its modes set afresh, when it is continued.
TEST(TerminalSignalsTest, SuspensionGivesTheTerminalBackAndResumeTakesItAgain) {
  Pty pty;
  const termios before = pty.Modes();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A process group of its own, with its parent outside it: a stop signal
    // is not discarded as it would be in an orphaned group.
    setpgid(0, 0);
    for (int s = 1; s < NSIG; ++s) {
      if (s != SIGKILL && s != SIGSTOP) std::signal(s, SIG_DFL);
    }
    TextScreen screen;
    screen.SetCursorShape(CursorShape{4, 7});
    TerminalOptions options;
    options.term = "xterm-256color";
    options.inFd = pty.Slave();
    options.outFd = pty.Slave();
    Terminal terminal(screen, options);
    try {
      if (terminal.GetKeyboard().PollKey()) _exit(90);
      if (write(ready[1], "r", 1) != 1) _exit(91);
      for (;;) terminal.GetKeyboard().ReadKey();
    } catch (const TerminalEnded& e) {
      EndAsMainDoes(terminal, e.signal);
    }
  }
  close(ready[1]);
  char r = 0;
  ASSERT_EQ(read(ready[0], &r, 1), 1) << "the child did not take the terminal over";
  close(ready[0]);
  Drain(pty.Master());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  kill(pid, SIGTSTP);
  int status = 0;
  bool stopped = false;
  for (int i = 0; i < 500 && !stopped; ++i) {
    stopped = waitpid(pid, &status, WNOHANG | WUNTRACED) == pid && WIFSTOPPED(status);
    if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!stopped) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "Ctrl-Z did not stop the program";
  }
  const std::string givenBack = Drain(pty.Master());
  ASSERT_GE(givenBack.size(), kGiveBack.size());
  EXPECT_EQ(givenBack.substr(givenBack.size() - kGiveBack.size()), kGiveBack);
  EXPECT_EQ(pty.Modes().c_lflag, before.c_lflag) << "the shell gets its terminal modes back";

  kill(pid, SIGCONT);
  std::string resumed;
  for (int i = 0; i < 500 && resumed.find("\x1b[2J") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    resumed += Drain(pty.Master());
  }
  EXPECT_NE(resumed.find("\x1b[?1049h"), std::string::npos) << "the alternate screen again";
  EXPECT_NE(resumed.find("\x1b[?1h"), std::string::npos) << "the cursor keys in application mode again";
  EXPECT_FALSE(pty.Modes().c_lflag & ICANON) << "raw mode again";

  kill(pid, SIGTERM);
  ASSERT_TRUE(WaitFor(pid, status, 10));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  const std::string ended = resumed + Drain(pty.Master());
  ASSERT_GE(ended.size(), kGiveBack.size());
  EXPECT_EQ(ended.substr(ended.size() - kGiveBack.size()), kGiveBack);
}

TEST(TerminalSignalsTest, EveryWayOutShiftsTheLineDrawingSetIn) {
  for (Moment moment : {Moment::KeyWait, Moment::Work, Moment::OutputStalled}) Check(moment, SIGTERM, true);
  Check(Moment::Fault, SIGSEGV, true);
}

}  // namespace
}  // namespace nv
