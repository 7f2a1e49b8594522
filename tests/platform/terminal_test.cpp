// The terminal backend on a pseudo-terminal: taking the terminal over only
// when a key is wanted, its modes, giving it back, the screen sent only when
// no key waits, bells, signals, the size.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/keys.h"
#include "platform/text_screen.h"

namespace nv {
namespace {

// Holds both ends of a pseudo-terminal. The test types and reads at the master, while the Terminal
// uses the slave for input and output. The tests declare it before the Terminal, so that it is
// destroyed later and the descriptors stay open as long as the Terminal needs them.
class Pty {
 public:
  Pty() {
    // O_NOCTTY on both ends keeps the pair from becoming the controlling terminal of the test
    // process, so a hang-up or a new size raises no signal by itself.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    // The slave can be opened only after the master has been granted and unlocked.
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    Resize(25, 80);
  }
  ~Pty() {
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  int Slave() const { return slave_; }
  void Resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void HangUp() {
    close(master_);
    // Marks the master as closed so that the destructor does not close the same number again.
    master_ = -1;
  }
  termios Modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  // Keys typed at the terminal; returns once the program can read them all.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Waits about five seconds at most. In line mode the kernel holds input back until the line
    // ends, so the tests let a first PollKey take the terminal over before they type.
    for (int i = 0; i < 5000; ++i) {
      int waiting = 0;
      ioctl(slave_, FIONREAD, &waiting);
      if (waiting >= static_cast<int>(bytes.size())) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the typed bytes never arrived";
  }

  // What the program wrote, up to and including `marker` (which must come).
  std::string ReadThrough(const std::string& marker) {
    for (;;) {
      // Looks through what is already held before waiting for more. A marker split between two
      // reads is found once the second part is appended, and whatever follows it is kept for the
      // next call.
      const std::size_t at = output_.find(marker);
      if (at != std::string::npos) {
        std::string got = output_.substr(0, at + marker.size());
        output_.erase(0, at + marker.size());
        return got;
      }
      pollfd p{master_, POLLIN, 0};
      // The limit of five seconds applies to each wait for output, not to the whole search.
      if (poll(&p, 1, 5000) <= 0) {
        ADD_FAILURE() << "no \"" << marker << "\" in the output";
        return output_;
      }
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return output_;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Everything written so far that has arrived.
  std::string ReadWaiting() {
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) break;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    std::string got;
    // Hands over all the text, including what ReadThrough left behind, and empties the store.
    got.swap(output_);
    return got;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
};

// Leaves the alternate screen. Tests read up to this sequence after Restore, so whatever they look
// for has to be sent before it.
constexpr const char* kLeave = "\x1b[?1049l";

TerminalOptions On(const Pty& pty) {
  TerminalOptions options;
  options.term = "xterm-256color";
  options.inFd = pty.Slave();
  options.outFd = pty.Slave();
  return options;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The next search starts one character further on, so overlapping matches count separately.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TerminalTest, NothingIsTouchedUntilAKeyIsWanted) {
  Pty pty;
  const termios before = pty.Modes();
  TextScreen screen;
  {
    Terminal terminal(screen, On(pty));
    // No key was asked for, so there is nothing to give back. The block ends before the checks,
    // which therefore cover the destructor as well.
    terminal.Restore();
  }
  EXPECT_EQ(pty.ReadWaiting(), "");
  EXPECT_EQ(pty.Modes().c_lflag, before.c_lflag);
}

TEST(TerminalTest, TakesTheTerminalOverAndGivesItBack) {
  Pty pty;
  const termios before = pty.Modes();
  TextScreen screen;
  Terminal terminal(screen, On(pty));
  // Asking for a key takes the terminal over, and as none waits, the first screen is sent too.
  EXPECT_EQ(terminal.GetKeyboard().PollKey(), std::nullopt);
  const std::string begin = pty.ReadThrough("\x1b[2J");
  EXPECT_NE(begin.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
  EXPECT_NE(begin.find("\x1b[?7l"), std::string::npos) << "autowrap off";

  const termios raw = pty.Modes();
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | IEXTEN));
  EXPECT_TRUE(raw.c_lflag & ISIG) << "Ctrl-C, Ctrl-Z and hang-ups still signal";
  EXPECT_FALSE(raw.c_iflag & (IXON | ICRNL)) << "Ctrl-S, Ctrl-Q and CR reach the program";
  EXPECT_FALSE(raw.c_oflag & OPOST);

  // CR is Enter and LF Ctrl-Enter (an LF right behind a CR would be taken as
  // part of the same Enter, as telnet sends it, hence the key between them).
  pty.Type("\rx\n");
  EXPECT_EQ(terminal.GetKeyboard().ReadKey(), key::Enter);
  EXPECT_EQ(terminal.GetKeyboard().ReadKey(), 'x');
  EXPECT_EQ(terminal.GetKeyboard().ReadKey(), key::CtrlEnter);

  terminal.Restore();
  const std::string end = pty.ReadThrough(kLeave);
  EXPECT_NE(end.find("\x1b[?7h"), std::string::npos) << "autowrap on";
  EXPECT_NE(end.find("\x1b[?25h"), std::string::npos) << "cursor shown";
  const termios after = pty.Modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);

  sigset_t mask;
  // With a null set the call changes nothing and only reads the current mask.
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGTERM)) << "the signal mask is given back too";
}

TEST(TerminalTest, TheScreenIsSentOnlyWhenNoKeyWaits) {
  Pty pty;
  TextScreen screen;
  Terminal terminal(screen, On(pty));
  Keyboard& keyboard = terminal.GetKeyboard();
  EXPECT_EQ(keyboard.PollKey(), std::nullopt);
  pty.ReadThrough("\x1b[2J");
  // Clears away the rest of the first picture, so that the counts below see only later output.
  pty.ReadWaiting();

  // Three keys typed ahead, as a held-down key on a slow link: the screen
  // changes after each, but only the last picture is sent.
  pty.Type("\x1b[B\x1b[B\x1b[B");
  // The key bytes have already arrived, so the three ReadKey calls return without drawing. The
  // cells gather until PollKey finds no key and sends A to D together.
  screen.PutCell(5, 10, 'A', 0x07);
  EXPECT_EQ(keyboard.ReadKey(), key::Down);
  screen.PutCell(5, 11, 'B', 0x07);
  EXPECT_EQ(keyboard.ReadKey(), key::Down);
  screen.PutCell(5, 12, 'C', 0x07);
  EXPECT_EQ(keyboard.ReadKey(), key::Down);
  screen.PutCell(5, 13, 'D', 0x07);
  screen.Bell();
  screen.Bell();
  EXPECT_EQ(keyboard.PollKey(), std::nullopt);
  terminal.Restore();
  const std::string sent = pty.ReadThrough(kLeave);
  EXPECT_NE(sent.find("ABCD"), std::string::npos) << "one update for the four cells";
  // The search above shows that the four cells came in one run, and this count that A was not sent
  // a second time.
  EXPECT_EQ(Count(sent, "A"), 1u);
  EXPECT_EQ(Count(sent, "\a"), 1u) << "one bell for the two rings of one update";
}

TEST(TerminalTest, TheErasingKeyIsBackspace) {
  Pty pty;
  termios modes = pty.Modes();
  // Set before the Terminal exists, so that it finds this erase character in the modes. 08h is
  // then Backspace, which leaves 7Fh to stand for Ctrl-Backspace.
  modes.c_cc[VERASE] = 0x08;
  tcsetattr(pty.Slave(), TCSANOW, &modes);
  TextScreen screen;
  Terminal terminal(screen, On(pty));
  EXPECT_EQ(terminal.GetKeyboard().PollKey(), std::nullopt);
  pty.Type("\x08\x7f");
  EXPECT_EQ(terminal.GetKeyboard().ReadKey(), key::Backspace);
  EXPECT_EQ(terminal.GetKeyboard().ReadKey(), key::CtrlBackspace);
}

TEST(TerminalTest, ALoneEscIsDeliveredAfterItsDelay) {
  Pty pty;
  TextScreen screen;
  Terminal terminal(screen, On(pty));
  EXPECT_EQ(terminal.GetKeyboard().PollKey(), std::nullopt);
  // ESC also begins the sequences of keys such as Down, so ReadKey can deliver it as a key only
  // after no further byte has followed.
  pty.Type("\x1b");
  EXPECT_EQ(terminal.GetKeyboard().ReadKey(), key::Esc);
}

TEST(TerminalTest, ATerminatingSignalEndsTheKeyWait) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    Pty pty;
    const termios before = pty.Modes();
    TextScreen screen;
    Terminal terminal(screen, On(pty));
    EXPECT_EQ(terminal.GetKeyboard().PollKey(), std::nullopt);
    // Pending when the key wait begins: outside it the signal would end the
    // process at once (see terminal_signals_test.cpp).
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_BLOCK, &one, nullptr);
    // While blocked, the signal only becomes pending and raise returns, so ReadKey is the first to
    // meet it.
    raise(sig);
    try {
      terminal.GetKeyboard().ReadKey();
      ADD_FAILURE() << "signal " << sig << " did not end the wait";
    } catch (const TerminalEnded& ended) {
      EXPECT_EQ(ended.signal, sig);
    }
    terminal.Restore();
    EXPECT_EQ(pty.Modes().c_lflag, before.c_lflag);
  }
}

TEST(TerminalTest, ALostTerminalEndsTheKeyWait) {
  Pty pty;
  TextScreen screen;
  Terminal terminal(screen, On(pty));
  EXPECT_EQ(terminal.GetKeyboard().PollKey(), std::nullopt);
  // No SIGHUP comes with this, as the pair is not the controlling terminal. The key wait has to
  // notice the loss from the descriptor itself.
  pty.HangUp();
  EXPECT_THROW(terminal.GetKeyboard().ReadKey(), TerminalEnded);
}

TEST(TerminalTest, ASmallTerminalHoldsTheProgramUntilItIsLargeEnough) {
  Pty pty;
  TextScreen screen;
  // Placed before the first PollKey so that the X is part of the first picture and can mark, here
  // and after the redraw, that a picture has arrived.
  screen.PutCell(1, 1, 'X', 0x1E);
  Terminal terminal(screen, On(pty));
  Keyboard& keyboard = terminal.GetKeyboard();
  EXPECT_EQ(keyboard.PollKey(), std::nullopt);
  pty.ReadThrough("X");

  pty.Resize(20, 60);
  // The kernel tells only the foreground processes of a controlling terminal about a new size, so
  // the test raises the signal itself.
  raise(SIGWINCH);
  pty.Type("N");
  EXPECT_EQ(keyboard.PollKey(), std::nullopt) << "keys are not for the program meanwhile";
  const std::string message = pty.ReadThrough("saving.");
  EXPECT_NE(message.find("This terminal is 60 x 20; nvman needs at least 80 x 25"), std::string::npos)
      << message;

  pty.Resize(30, 100);
  raise(SIGWINCH);
  EXPECT_EQ(keyboard.PollKey(), std::nullopt) << "the N typed while it was small is gone";
  // The notice was read away up to its last word, so the clearing sequence found here belongs to
  // the new picture.
  const std::string redrawn = pty.ReadThrough("X");
  EXPECT_NE(redrawn.find("\x1b[2J"), std::string::npos) << "everything drawn afresh";
}

}  // namespace
}  // namespace nv
