// The terminal backend on a pseudo-terminal: taking the terminal over only
// when a key is wanted, its modes, giving it back, the screen sent only when
// no key waits, bells, signals, the size.
#include "posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "platform/keys.h"
#include "platform/printable.h"
#include "platform/text_screen.h"
#include "support/pty.h"
#include "support/terminal_model.h"

namespace nv {
namespace {

using test::Pty;

constexpr const char* kLeave = "\x1b[?1049l";

// A terminal that is asked nothing (see the answering terminals below).
TerminalOptions On(const Pty& pty) {
  TerminalOptions options;
  options.answerWaitMs = 0;
  options.term = "xterm-256color";
  options.inFd = pty.Slave();
  options.outFd = pty.Slave();
  return options;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TerminalTest, NothingIsTouchedUntilAKeyIsWanted) {
  Pty pty;
  const termios before = pty.Modes();
  TextScreen screen;
  {
    Terminal terminal(screen, On(pty));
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
  EXPECT_EQ(terminal.GetKeyboard().PollKey(), std::nullopt);
  const std::string begin = pty.ReadThrough("\x1b[2J");
  EXPECT_NE(begin.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
  EXPECT_NE(begin.find("\x1b[?7l"), std::string::npos) << "autowrap off";
  EXPECT_NE(begin.find("\x1b[?1h"), std::string::npos) << "cursor keys in application mode";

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
  EXPECT_NE(end.find("\x1b[?1l"), std::string::npos) << "cursor keys in normal mode";
  const termios after = pty.Modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);

  sigset_t mask;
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
  pty.ReadWaiting();

  // Three keys typed ahead, as a held-down key on a slow link: the screen
  // changes after each, but only the last picture is sent.
  pty.Type("\x1b[B\x1b[B\x1b[B");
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
  EXPECT_EQ(Count(sent, "A"), 1u);
  EXPECT_EQ(Count(sent, "\a"), 1u) << "one bell for the two rings of one update";
}

TEST(TerminalTest, TheErasingKeyIsBackspace) {
  Pty pty;
  termios modes = pty.Modes();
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
  pty.HangUp();
  EXPECT_THROW(terminal.GetKeyboard().ReadKey(), TerminalEnded);
}

TEST(TerminalTest, ASmallTerminalHoldsTheProgramUntilItIsLargeEnough) {
  Pty pty;
  TextScreen screen;
  screen.PutCell(1, 1, 'X', 0x1E);
  Terminal terminal(screen, On(pty));
  Keyboard& keyboard = terminal.GetKeyboard();
  EXPECT_EQ(keyboard.PollKey(), std::nullopt);
  pty.ReadThrough("X");

  pty.Resize(20, 60);
  raise(SIGWINCH);
  pty.Type("N");
  EXPECT_EQ(keyboard.PollKey(), std::nullopt) << "keys are not for the program meanwhile";
  const std::string message = pty.ReadThrough("saving.");
  EXPECT_NE(message.find("This terminal is 60 x 20; nvman needs at least 80 x 25"), std::string::npos)
      << message;

  pty.Resize(30, 100);
  raise(SIGWINCH);
  EXPECT_EQ(keyboard.PollKey(), std::nullopt) << "the N typed while it was small is gone";
  const std::string redrawn = pty.ReadThrough("X");
  EXPECT_NE(redrawn.find("\x1b[2J"), std::string::npos) << "everything drawn afresh";
}

// Under a flood of keys a read may end inside a sequence, and the program may
// then be busy far longer than the Esc delay while the rest already waits in
// the terminal's buffer. Only the terminal's silence while the program waits
// gives a sequence up: the busy gap invents no key.
TEST(TerminalTest, ASequenceSplitBetweenReadsSurvivesABusyGap) {
  struct Row {
    std::string bytes;
    int key;
  };
  const std::vector<Row> table = {
      {"\x1b[B", key::Down},
      {"\x1bOP", key::F(1)},
      {"\x1b[1;5H", key::CtrlHome},
      {"\xe2\x94\x80", 0xC4},   // a UTF-8 character
      {"\r\n", key::Enter},     // CR LF is one Enter
  };
  Pty pty;
  TextScreen screen;
  Terminal terminal(screen, On(pty));
  Keyboard& keyboard = terminal.GetKeyboard();
  EXPECT_EQ(keyboard.PollKey(), std::nullopt);
  for (const Row& row : table) {
    for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
      SCOPED_TRACE("split after byte " + std::to_string(cut) + " of row " + std::to_string(&row - &table[0]));
      std::vector<int> got;
      pty.Type(row.bytes.substr(0, cut));
      while (const auto k = keyboard.PollKey()) got.push_back(*k);  // the first read
      pty.Type(row.bytes.substr(cut));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // busy, four Esc delays
      pty.Type("x");
      for (int k = keyboard.ReadKey(); k != 'x'; k = keyboard.ReadKey()) got.push_back(k);
      EXPECT_EQ(got, std::vector<int>{row.key});
    }
  }
}

// 10,000 Downs at the end of a list, typed ahead in rounds of 1,000: every
// one is refused with the bell, and every round ends in one update, which
// rings it once.
TEST(TerminalTest, RefusedKeysRingOneBellPerUpdate) {
  Pty pty;
  TextScreen screen;
  Terminal terminal(screen, On(pty));
  Keyboard& keyboard = terminal.GetKeyboard();
  EXPECT_EQ(keyboard.PollKey(), std::nullopt);
  pty.ReadThrough("\x1b[2J");
  std::string down1000;
  for (int i = 0; i < 1000; ++i) down1000 += "\x1b[B";
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    pty.Type(down1000);
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(keyboard.ReadKey(), key::Down);
      screen.Bell();
    }
    EXPECT_EQ(keyboard.PollKey(), std::nullopt);  // nothing waits: the update goes out
  }
  terminal.Restore();
  const std::string sent = pty.ReadThrough(kLeave);
  EXPECT_EQ(Count(sent, "\a"), static_cast<std::size_t>(kRounds));
}

// Raw CP437 sends 80h to 9Fh as they are only where TERM names a CP437
// terminal; elsewhere an 8-bit terminal would take them as control codes
// (9Bh is CSI), and unaccented stand-ins go instead.
TEST(TerminalTest, RawCp437SendsC1BytesOnlyToACp437Terminal) {
  struct Row {
    const char* term;
    std::optional<Charset> charset;
    std::string expected;  // for the cells 9Bh (a cent sign) and 81h (u with diaeresis)
  };
  const std::vector<Row> table = {
      {"ansi", std::nullopt, "\x9b\x81"},
      {"syncterm", Charset::Cp437, "\x9b\x81"},
      {"xterm-256color", Charset::Cp437, "cu"},
      {"screen", Charset::Cp437, "cu"},
      {"ansi", Charset::Utf8, "\xc2\xa2\xc3\xbc"},
      {"xterm-256color", std::nullopt, "\xc2\xa2\xc3\xbc"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.term);
    Pty pty;
    TextScreen screen;
    screen.PutCell(3, 10, 0x9B, 0x07);
    screen.PutCell(3, 11, 0x81, 0x07);
    TerminalOptions options = On(pty);
    options.term = row.term;
    options.charset = row.charset;
    Terminal terminal(screen, options);
    EXPECT_EQ(terminal.GetKeyboard().PollKey(), std::nullopt);
    terminal.Restore();
    const std::string sent = pty.ReadThrough(kLeave);
    EXPECT_NE(sent.find(row.expected), std::string::npos);
    if (row.expected == "cu") {
      for (unsigned char b : sent) EXPECT_FALSE(b >= 0x80 && b <= 0x9F) << "C1 byte " << int(b);
    }
  }
}


// Under a locale that is not UTF-8 (here LANG=C) the lines go through the
// VT100 line-drawing set, and every way back to text shifts it in first:
// the size message, and the give-back.
TEST(TerminalTest, TheLineDrawingSetIsShiftedInWhereverTextFollows) {
  Pty pty;
  TextScreen screen;
  for (int col = 1; col <= TextScreen::kCols; ++col) screen.PutCell(2, col, 0xCD, 0x04);
  screen.PutCell(3, 1, 'a', 0x07);
  TerminalOptions options = On(pty);
  options.codeset = "ANSI_X3.4-1968";
  Terminal terminal(screen, options);
  Keyboard& keyboard = terminal.GetKeyboard();
  EXPECT_EQ(keyboard.PollKey(), std::nullopt);
  const std::string drawn = pty.ReadThrough("a");
  test::TerminalModel model(Charset::Vt100);
  model.Feed(drawn);
  EXPECT_TRUE(model.LinesAsG1());
  EXPECT_EQ(model.Shown(2, 1), U'─');
  EXPECT_EQ(model.Shown(2, 80), U'─');
  EXPECT_EQ(model.Shown(3, 1), U'a');
  EXPECT_TRUE(model.Errors().empty()) << model.Errors().front();
  for (unsigned char b : drawn) EXPECT_LT(b, 0x80) << "ASCII letters under LANG=C";

  pty.Resize(20, 60);
  raise(SIGWINCH);
  EXPECT_EQ(keyboard.PollKey(), std::nullopt);
  const std::string message = pty.ReadThrough("saving.");
  EXPECT_NE(message.find("\x0f\x1b[0m\x1b[2J"), std::string::npos) << "SI before the message's text";

  terminal.Restore();
  const std::string end = pty.ReadThrough(kLeave);
  EXPECT_EQ(end.rfind("\x0f", 0), 0u) << "SI first in the give-back";
}

// A terminal at the other side of the pty that answers the cursor position
// queries as the terminal it plays would: one that repeats or ignores REP,
// that decodes UTF-8 or 8-bit bytes; answering at once, late (after the
// program has stopped waiting) or never. It may type keys the moment the
// questions come, before its answers.
class AnsweringTerminal {
 public:
  enum class Answers { AtOnce, Late, Never };
  static constexpr int kLateMs = 700;

  AnsweringTerminal(Pty& pty, Charset decodes, bool repeats, Answers answers, std::string typedFirst = "")
      : pty_(pty), model_(decodes), answers_(answers), typedFirst_(std::move(typedFirst)) {
    model_.SetRepeats(repeats);
    thread_ = std::thread([this] { Run(); });
  }
  ~AnsweringTerminal() {
    stop_ = true;
    thread_.join();
  }
  AnsweringTerminal(const AnsweringTerminal&) = delete;
  AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

  // Runs f on the model once the program has written nothing for a while.
  void Look(const std::function<void(const test::TerminalModel&, const std::string&)>& f) {
    const auto quiet = std::chrono::milliseconds(100);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 500; ++i) {
      const auto now = std::chrono::steady_clock::now();
      if (now - start >= quiet && now - lastOutput() >= quiet) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    f(model_, bytes_);
  }
  // Whether the late answers have gone out.
  bool Answered() const { return answered_; }

 private:
  std::chrono::steady_clock::time_point lastOutput() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }
  void Run() {
    std::string pending;
    std::chrono::steady_clock::time_point due{};
    while (!stop_) {
      pollfd p{pty_.Master(), POLLIN, 0};
      if (poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
        char buffer[8192];
        const ssize_t n = read(pty_.Master(), buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        last_ = std::chrono::steady_clock::now();
        bytes_.append(buffer, static_cast<std::size_t>(n));
        model_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        const std::string answers = model_.TakeAnswers();
        if (!answers.empty()) {
          if (!typedFirst_.empty()) Write(std::exchange(typedFirst_, ""));
          if (answers_ == Answers::AtOnce) Write(answers);
          if (answers_ == Answers::Late) {
            pending += answers;
            due = last_ + std::chrono::milliseconds(kLateMs);
          }
        }
      }
      if (!pending.empty() && std::chrono::steady_clock::now() >= due) {
        Write(std::exchange(pending, ""));
        answered_ = true;
      }
    }
  }
  void Write(const std::string& bytes) {
    if (write(pty_.Master(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ADD_FAILURE() << "could not answer";
    }
  }

  Pty& pty_;
  test::TerminalModel model_;
  Answers answers_;
  std::string typedFirst_;
  std::mutex mutex_;
  std::string bytes_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::atomic<bool> stop_{false};
  std::atomic<bool> answered_{false};
  std::thread thread_;
};

// A screen of long runs: the hatching, a double line, a text.
void FillRuns(TextScreen& screen) {
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) screen.PutCell(row, col, row == 2 ? 0xCD : 0xB0, 0x17);
  }
  const std::string text = "Norva Manager 3.00";
  for (std::size_t i = 0; i < text.size(); ++i) screen.PutCell(15, 31 + static_cast<int>(i), text[i], 0x1F);
}

// The terminal is asked before the first frame: REP goes only to one that
// repeated, the charset follows what it decodes, and the first frame is
// right in every one of them, answering or not. Keys typed while the
// program waits keep their order, and a late answer is never a key.
TEST(TerminalTest, TheTerminalIsAskedBeforeTheFirstFrame) {
  using Answers = AnsweringTerminal::Answers;
  struct Case {
    const char* what;
    Charset decodes;
    bool repeats;
    Answers answers;
    const char* codeset;  // the locale's
    bool rep;             // REP in the first frame
    Charset sent;         // the charset the frame comes in
    int queries;          // a second round asks REP in the charset an answer changed to
  };
  const std::vector<Case> table = {
      {"a repeating terminal", Charset::Utf8, true, Answers::AtOnce, "UTF-8", true, Charset::Utf8, 2},
      {"a terminal that ignores REP", Charset::Utf8, false, Answers::AtOnce, "UTF-8", false, Charset::Utf8, 2},
      {"a repeating terminal answering late", Charset::Utf8, true, Answers::Late, "UTF-8", false, Charset::Utf8, 2},
      {"a terminal that never answers", Charset::Utf8, true, Answers::Never, "UTF-8", false, Charset::Utf8, 2},
      {"a UTF-8 terminal under LANG=C", Charset::Utf8, true, Answers::AtOnce, "ANSI_X3.4-1968", true, Charset::Utf8,
       3},
      {"a UTF-8 terminal under LANG=C, ignoring REP", Charset::Utf8, false, Answers::AtOnce, "ANSI_X3.4-1968", false,
       Charset::Utf8, 3},
      {"a silent terminal under LANG=C", Charset::Utf8, true, Answers::Never, "ANSI_X3.4-1968", false, Charset::Vt100,
       2},
      {"an 8-bit terminal under a UTF-8 locale", Charset::Vt100, true, Answers::AtOnce, "UTF-8", true, Charset::Vt100,
       3},
      {"an 8-bit terminal under LANG=C", Charset::Vt100, false, Answers::AtOnce, "ANSI_X3.4-1968", false,
       Charset::Vt100, 2},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    Pty pty;
    TextScreen screen;
    FillRuns(screen);
    TerminalOptions options = On(pty);
    options.answerWaitMs = 300;
    options.codeset = c.codeset;
    AnsweringTerminal far(pty, c.decodes, c.repeats, c.answers, "a");
    Terminal terminal(screen, options);
    Keyboard& keyboard = terminal.GetKeyboard();
    // "a" is typed the moment the questions come, "b" after; the frame is
    // drawn once no key waits.
    std::vector<int> keys;
    if (const auto key = keyboard.PollKey()) keys.push_back(*key);
    pty.Type("b");
    while (keys.size() < 2) keys.push_back(keyboard.ReadKey());
    EXPECT_EQ(keys, (std::vector<int>{'a', 'b'}));
    EXPECT_EQ(keyboard.PollKey(), std::nullopt);
    far.Look([&](const test::TerminalModel& model, const std::string& bytes) {
      EXPECT_EQ(model.Queries(), c.queries);
      EXPECT_EQ(model.RepeatsSinceClear() > 0, c.rep) << Printable(bytes);
      if (c.decodes == c.sent) {
        EXPECT_TRUE(model.Shows(screen.GetPage(0), ColourDepth::Sixteen, screen.CursorRow(), screen.CursorCol()));
      }
      EXPECT_EQ(model.Shown(2, 1), c.sent == Charset::Utf8 ? U'═' : U'─') << "the frame in the charset chosen";
    });
    if (c.answers == Answers::Late) {
      while (!far.Answered()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      pty.Type("c");
      EXPECT_EQ(keyboard.ReadKey(), 'c');
    }
    EXPECT_EQ(keyboard.PollKey(), std::nullopt) << "nothing more: no answer was taken for a key";
  }
}

// Keys typed before the program takes the terminal over, on a line that
// echoes them and passes them on one at a time.
void TypeAhead(Pty& pty, const std::string& keys) {
  termios modes = pty.Modes();
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  tcsetattr(pty.Slave(), TCSANOW, &modes);
  pty.Type(keys);
}

// The first frame is drawn while the answers are on their way; a key typed
// before it that changes the screen is in it all the same, and keys keep
// their order.
TEST(TerminalTest, KeysTypedBeforeTheFirstFrameAreInIt) {
  Pty pty;
  TextScreen screen;
  FillRuns(screen);
  TerminalOptions options = On(pty);
  options.answerWaitMs = 300;
  AnsweringTerminal far(pty, Charset::Utf8, true, AnsweringTerminal::Answers::AtOnce);
  TypeAhead(pty, "ab");  // waiting before the questions go
  Terminal terminal(screen, options);
  Keyboard& keyboard = terminal.GetKeyboard();
  EXPECT_EQ(keyboard.PollKey(), 'a');
  screen.PutCell(10, 40, 'A', 0x4E);
  EXPECT_EQ(keyboard.PollKey(), 'b');
  screen.PutCell(10, 41, 'B', 0x4E);
  EXPECT_EQ(keyboard.PollKey(), std::nullopt);
  far.Look([&](const test::TerminalModel& model, const std::string& bytes) {
    EXPECT_EQ(model.Queries(), 2);
    EXPECT_GT(model.RepeatsSinceClear(), 0) << Printable(bytes);
    EXPECT_TRUE(model.Shows(screen.GetPage(0), ColourDepth::Sixteen, screen.CursorRow(), screen.CursorCol()))
        << Printable(bytes);
  });
}

// A program that ends before its first frame takes the answers on their way
// in, rather than leaving them to the shell, where they would be echoed and
// read as typed.
TEST(TerminalTest, AnswersOnTheirWayAreNotLeftToTheShell) {
  Pty pty;
  TextScreen screen;
  TerminalOptions options = On(pty);
  options.answerWaitMs = 300;
  AnsweringTerminal far(pty, Charset::Utf8, true, AnsweringTerminal::Answers::AtOnce);
  TypeAhead(pty, "a");
  {
    Terminal terminal(screen, options);
    EXPECT_EQ(terminal.GetKeyboard().PollKey(), 'a');
    terminal.Restore();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  far.Look([&](const test::TerminalModel& model, const std::string& bytes) {
    EXPECT_EQ(model.Queries(), 2);
    const std::size_t leave = bytes.rfind(kLeave);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_EQ(bytes.find('R', leave), std::string::npos) << "an answer echoed: " << Printable(bytes.substr(leave));
  });
}

}  // namespace
}  // namespace nv
