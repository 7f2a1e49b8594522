#include "posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/terminal_probe.h"
#include "platform/text_lines.h"
#include "platform/text_screen.h"

namespace nv {
namespace {

// How long a lone Esc waits for the rest of a sequence, unless ESCDELAY says
// otherwise (curses waits a whole second).
constexpr int kDefaultEscDelayMs = 25;

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ESCDELAY, in milliseconds, as curses programs read it.
int EscDelayFromEnvironment() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return kDefaultEscDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 0) return kDefaultEscDelayMs;
  return ms > 10000 ? 10000 : static_cast<int>(ms);
}

// The signals that end the program when they come: in the key wait they are
// read from the signal descriptor and end it in order (TerminalEnded); at any
// other moment a handler gives the terminal back and ends it at once.
std::vector<int> EndingSignals() {
  std::vector<int> v = {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                        SIGVTALRM, SIGPROF, SIGIO, SIGXCPU};
#ifdef SIGPWR
  v.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  v.push_back(SIGSTKFLT);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) v.push_back(sig);
  return v;
}

// The signals of a fault in the program itself (or abort()): they cannot wait
// for the key wait, and are always taken by the handler.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Writes bytes without ever waiting for the terminal: one that has stopped
// reading must not keep the program from ending. False when they did not all go.
bool WriteNow(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

// The bytes that give the terminal back, written without waiting. When the
// output cannot take them (a stalled link with our screen output queued),
// what is queued is thrown away to make room: it is only the picture that the
// give-back clears anyway. Only async-signal-safe calls: the signal handler
// uses it too.
void SendGiveBack(int fd, int flags, const char* bytes, std::size_t size) {
  const bool blocking = (flags & O_NONBLOCK) == 0;
  if (blocking) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  if (!WriteNow(fd, bytes, size)) {
    tcflush(fd, TCOFLUSH);
    WriteNow(fd, bytes, size);
  }
  if (blocking) fcntl(fd, F_SETFL, flags);
}

// What a signal handler needs to give the terminal back. A handler gets no
// argument, so this is the one piece of state outside the program-state
// object: filled in when a Terminal takes the terminal over, emptied when it
// gives it back (one Terminal holds the terminal at a time, and tests can run
// many in one process). The handler reads it, disarms it, and in the key wait
// leaves the ending signal there for the wait to end on.
struct GiveBackData {
  std::atomic<bool> armed{false};
  // The program is in the terminal (see Inside): an ending signal is noted in
  // pendingEnd, and the wait woken through wakeFd, instead of ending it here.
  std::atomic<bool> inside{false};
  std::atomic<int> pendingEnd{0};
  std::atomic<int> wakeFd{-1};
  sigset_t ending{};
  int in = -1;
  int out = -1;
  int outFlags = 0;
  bool tty = false;
  termios saved{};
  // The give-back bytes, in two buffers: the one not in use is rewritten, then
  // made current, so that a handler never reads a half-written one.
  char bytes[2][128] = {};
  std::size_t size[2] = {};
  std::atomic<int> current{0};
  // What each signal had before the handler was put there: where the handler
  // does not give the terminal back, the signal is left to it.
  struct sigaction previous[NSIG] = {};
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
GiveBackData giveBack;

extern "C" void EndOnSignal(int sig) {
  if (giveBack.inside.load() && sigismember(&giveBack.ending, sig) == 1) {
    // In the terminal the program ends in order: the wait sees the signal.
    int none = 0;
    giveBack.pendingEnd.compare_exchange_strong(none, sig);
    const std::uint64_t one = 1;
    if (write(giveBack.wakeFd.load(), &one, sizeof one) < 0) {
      // Full (it cannot be): the signal is noted all the same.
    }
    return;
  }
  if (giveBack.armed.exchange(false)) {
    const int i = giveBack.current.load();
    SendGiveBack(giveBack.out, giveBack.outFlags, giveBack.bytes[i], giveBack.size[i]);
    if (giveBack.tty) tcsetattr(giveBack.in, TCSANOW, &giveBack.saved);
    // Ctrl-\ ends the program without a core dump, as it does in the key
    // wait; a handler that was there before (the lock's, which removes the
    // lock file) has its turn first.
    if (sig == SIGQUIT) {
      const struct sigaction& before = giveBack.previous[SIGQUIT];
      if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
      }
      _exit(128 + SIGQUIT);
    }
  }
  // Then as the signal would have ended it (or as the handler that was there
  // before, such as a sanitizer's, deals with it). The signal is blocked in
  // here: it strikes when the handler returns.
  sigaction(sig, &giveBack.previous[sig], nullptr);
  raise(sig);
}

// The terminal's output descriptor made non-blocking while the program writes
// to it, and put back as it was after: the flag belongs to a file description
// that the shell shares. Only where the terminal could not be opened afresh
// (see OpenForWriting).
class NonBlocking {
 public:
  NonBlocking(int fd, int flags) : fd_(fd), flags_(flags) {
    if ((flags_ & O_NONBLOCK) == 0) fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  }
  ~NonBlocking() {
    if ((flags_ & O_NONBLOCK) == 0) fcntl(fd_, F_SETFL, flags_);
  }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int fd_;
  int flags_;
};

// The terminal opened afresh for the program's output, non-blocking: a file
// description of its own, so that the flag never reaches the shell's (a
// program killed in the middle of a write would leave it there). -1 where it
// cannot be (no terminal, or one that the user may not open).
int OpenForWriting(int fd) {
  char name[256];
  struct stat given {}, opened {};
  if (fstat(fd, &given) != 0 || !S_ISCHR(given.st_mode) || isatty(fd) != 1) return -1;
  // The terminal's name as the system tells it of the descriptor (ttyname_r
  // asks the same, and more, where /proc is not there).
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), name, sizeof name - 1);
  if (length > 0 && name[0] == '/') {
    name[length] = '\0';
  } else if (ttyname_r(fd, name, sizeof name) != 0) {
    return -1;
  }
  const int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return -1;
  if (fstat(own, &opened) != 0 || opened.st_rdev != given.st_rdev) {
    close(own);
    return -1;
  }
  return own;
}

}  // namespace

struct Terminal::Impl {
  // The keyboard the program reads: before it waits for a key it brings the
  // terminal up to date, unless further keys are already waiting.
  class Keys : public Keyboard {
   public:
    explicit Keys(Impl& t) : t_(t) {}

   protected:
    int NextKey() override {
      Inside inside(t_);
      const int key = t_.NextKey();
      inside.Leave();
      return key;
    }
    std::optional<int> PollNextKey() override {
      Inside inside(t_);
      const std::optional<int> key = t_.PollNextKey();
      inside.Leave();
      return key;
    }

   private:
    Impl& t_;
  };

  // While the program is in here (a key wait, or a wait for the terminal to
  // take the output), an ending signal only leaves itself for the waits,
  // which end the program in order: TerminalEnded unwinds to the caller,
  // which gives the terminal back and ends as the signal would. Outside, the
  // handler gives the terminal back and ends the program at once, wherever
  // it is: in a file that does not answer, or in a long piece of work. A
  // handler cannot unwind the program, so where it can be ended in order, it
  // is. Going in and out costs no system call: a key read under a flood of
  // keys is no more than the read and the poll.
  class Inside {
   public:
    explicit Inside(Impl& t) : t_(t) { giveBack.inside.store(t_.active); }
    ~Inside() { giveBack.inside.store(false); }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
    // On the way out with a key: a signal that came meanwhile ends the program
    // here, in order, rather than being left behind.
    void Leave() {
      giveBack.inside.store(false);
      t_.EndIfSignalled();
    }

   private:
    Impl& t_;
  };

  Impl(TextScreen& s, const TerminalOptions& options)
      : screen(s), in(options.inFd), out(options.outFd), answerWaitMs(std::max(options.answerWaitMs, 0)) {
    const char* term = std::getenv("TERM");
    facts.term = options.term ? *options.term : term != nullptr ? term : "";
    facts.codeset = options.codeset;
    facts.insideTmux = std::getenv("TMUX") != nullptr;
    facts.insideScreen = std::getenv("STY") != nullptr;
    choices = {options.charset, options.repeat};
    writer = ScreenWriter(ChooseProfile(facts, choices));
    // A write beyond a file-size limit fails with EFBIG and takes the
    // ordinary path of a failed save, instead of killing the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &fileSizeAction);
  }
  ~Impl() {
    // Put back only what was not ignored already (the program's main ignores it).
    if (fileSizeAction.sa_handler != SIG_IGN) sigaction(SIGXFSZ, &fileSizeAction, nullptr);
  }

  int NextKey();
  std::optional<int> PollNextKey();
  // The next decoded key, reading what input is there without waiting.
  std::optional<int> TakeKey();
  void TakeOver();
  void AskTheTerminal(std::string begin);
  bool Ask(std::string before);
  bool AwaitAnswers();
  void DrainAnswers();
  void Foresee();
  TerminalProfile Answered(const TerminalFacts& answers) const;
  std::string Follow();
  void Settle();
  void Restore();

  void WatchSignals();
  void ApplyRawMode();
  void GiveBack();
  void PublishGiveBack();
  void Reacquire();
  void Suspend();
  void EndIfSignalled();
  void ReadSignals();
  void HandleSignals();
  void CheckSize();
  void ReadInput(bool discard);
  void Tick();
  void Wait(int timeoutMs);
  void NoteReady(const pollfd& input, const pollfd& signals);
  void Present();
  void ShowSizeMessage();
  void Send(std::string_view bytes);

  TextScreen& screen;
  int in;
  int out;
  int answerWaitMs;
  TerminalFacts facts;
  TerminalChoices choices;
  int outFlags = 0;
  int writeFd = -1;  // the terminal opened afresh for output, or -1: out is used
  ScreenWriter writer;
  Keys keyboard{*this};
  struct sigaction fileSizeAction {};

  bool active = false;  // the terminal is ours
  bool tty = false;     // the input is a terminal: its modes are saved
  termios saved{};
  sigset_t savedMask{};
  sigset_t ending{};     // ending signals that reach the handler (or, held back, the descriptor)
  sigset_t watched{};    // everything the signal descriptor reads
  int signalFd = -1;
  int wakeFd = -1;       // written by the handler in here: an ending signal came
  // What the last poll found: the descriptor holds signals, the input bytes.
  bool signalsReady = false;
  bool inputReady = false;
  bool stopRequested = false, resumed = false, resized = false;
  std::string published;  // the give-back bytes the handler has

  std::optional<KeyDecoder> decoder;
  // The questions on their way, until their answers have come or the wait
  // for them has ended (answerDeadline); the rounds asked so far.
  struct Asked {
    TerminalQuestions questions;
    std::size_t answers = 0;  // how many reports answer them
  };
  std::optional<Asked> asked;
  std::vector<CursorReport> reports;
  std::int64_t answerDeadline = 0;
  int rounds = 0;
  // The first frame as the profile the answers most likely give would send
  // it, drawn while the answers are on their way: sent as it is where the
  // answers give that profile and the screen has not changed meanwhile.
  struct Foreseen {
    ScreenWriter writer;
    std::string bytes;
    TextScreen::Page page;
    int cursorRow, cursorCol;
    CursorShape shape;
  };
  std::optional<Foreseen> foreseen;
  WaitClock waitClock;
  std::deque<int> keys;
  int bellsRung = 0;

  int rows = 0, cols = 0;
  bool tooSmall = false;
  bool messageShown = false;
};

// The output is written without blocking: while the terminal does not take it
// (a stalled link, a paused terminal), the program waits in poll() on it and
// on the signals, so that an ending signal still ends it.
void Terminal::Impl::Send(std::string_view bytes) {
  const int fd = writeFd >= 0 ? writeFd : out;
  NonBlocking nonBlocking(fd, writeFd >= 0 ? O_NONBLOCK : outFlags);
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) {
      EndIfSignalled();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      EndIfSignalled();
      pollfd fds[3] = {{fd, POLLOUT, 0}, {signalFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
      poll(fds, signalFd >= 0 ? 3 : 1, -1);
      EndIfSignalled();
      if (fds[1].revents & POLLIN) ReadSignals();
      continue;
    }
    throw TerminalEnded{SIGHUP};  // the terminal has gone
  }
}

void Terminal::Impl::TakeOver() {
  if (active) return;
  tty = tcgetattr(in, &saved) == 0;
  writeFd = OpenForWriting(out);
  if (writeFd < 0) {
    outFlags = fcntl(out, F_GETFL);
    if (outFlags < 0) outFlags = 0;
  }

  KeyDecoderOptions options;
  options.escDelayMs = EscDelayFromEnvironment();
  const Charset charset = writer.Profile().charset;
  options.cp437Terminal = charset == Charset::Cp437 || charset == Charset::Cp437NoC1;
  options.lineFeedIsEnter = writer.Profile().lineFeedIsEnter;
  if (tty && saved.c_cc[VERASE] != _POSIX_VDISABLE) options.eraseChar = saved.c_cc[VERASE];
#ifdef TIOCLINUX
  // On the Linux console the kernel tells the shift state (subcode 6).
  char shiftState = 6;
  if (tty && ioctl(in, TIOCLINUX, &shiftState) == 0) {
    const int fd = in;
    options.consoleModifiers = [fd] {
      char state = 6;
      return ioctl(fd, TIOCLINUX, &state) == 0 ? static_cast<unsigned char>(state) : 0;
    };
  }
#endif
  decoder.emplace(std::move(options));

  WatchSignals();
  if (tty) ApplyRawMode();
  active = true;
  giveBack.inside.store(true);  // taken over from inside a key read
  AskTheTerminal(writer.Begin());
  CheckSize();
  Foresee();
}

// The questions go out with the bytes that take the terminal over, in one
// write, and their answers are awaited only when the first frame is about to
// go (AwaitAnswers): until all have come or answerWaitMs has passed since
// they went, whichever is first. The round trip overlaps what is left to do
// before that frame, drawing it included (Foresee). Only a terminal on the
// input can answer.
void Terminal::Impl::AskTheTerminal(std::string begin) {
  if (!tty || answerWaitMs == 0) return Send(begin);
  answerDeadline = NowMs() + answerWaitMs;
  rounds = 0;
  Ask(std::move(begin));
}

// Sends before, then the questions left to ask, if any (false: none), with a
// change of charset the answers so far give before them.
bool Terminal::Impl::Ask(std::string before) {
  const TerminalQuestions questions = QuestionsFor(facts, choices);
  std::string bytes = std::move(before) + Follow();
  if (!questions.Any()) {
    if (!bytes.empty()) Send(bytes);
    return false;
  }
  const Probe probe = ProbeFor(questions);
  for (int row : probe.rows) decoder->AwaitReport(row);
  Send(bytes + probe.bytes);
  asked = Asked{questions, probe.rows.size()};
  ++rounds;
  return true;
}

// Waits for the answers on their way, if any; keys typed meanwhile are
// decoded in their order, an answer that comes after the wait is taken by
// the decoder whenever it comes. Where the answers change the charset, a
// second round asks REP of the hatch in the new one. True when the wait let
// keys or signals in, which come before the frame.
bool Terminal::Impl::AwaitAnswers() {
  if (!asked) return false;
  for (;;) {
    for (const CursorReport& r : decoder->TakeReports()) reports.push_back(r);
    const std::int64_t now = NowMs();
    if (reports.size() >= asked->answers || now >= answerDeadline) break;
    Wait(static_cast<int>(answerDeadline - now));
    if (signalsReady) ReadSignals();
    ReadInput(false);
  }
  ReadAnswers(asked->questions, reports, facts.answers);
  const bool all = reports.size() >= asked->answers;
  asked.reset();
  reports.clear();
  // Not all answered in time: nothing more is asked.
  if (all && rounds < 2 && QuestionsFor(facts, choices).Any()) {
    foreseen.reset();  // the change of charset goes with the questions, not with that frame
    Ask("");
    return AwaitAnswers();
  }
  // The change of profile goes with the foreseen frame, if that is still it.
  if (!foreseen || !(foreseen->writer.Profile() == Answered(facts))) Settle();
  return !keys.empty() || signalsReady;
}

// The program ends before its first frame: answers still on their way are
// read, up to the end of their wait, rather than left to the shell. Nothing
// here ends the program; an ending signal ends the wait.
void Terminal::Impl::DrainAnswers() {
  while (asked) {
    for (const CursorReport& r : decoder->TakeReports()) reports.push_back(r);
    const std::int64_t now = NowMs();
    if (reports.size() >= asked->answers || now >= answerDeadline) break;
    pollfd fds[2] = {{in, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(answerDeadline - now)) <= 0 || (fds[0].revents & POLLIN) == 0) break;
    char buffer[4096];
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n <= 0) break;
    std::vector<int> dropped;  // keys typed at a program that is ending
    decoder->Feed(std::string_view(buffer, static_cast<std::size_t>(n)), waitClock.Waited(), dropped);
  }
  asked.reset();
}

// Draws the first frame, while the answers are on their way, in the profile
// they give where the terminal does all it is asked.
void Terminal::Impl::Foresee() {
  if (!asked || tooSmall) return;
  TerminalFacts likely = facts;
  if (asked->questions.utf8) likely.answers.decodesUtf8 = true;
  if (asked->questions.repeatIn) {
    likely.answers.repeats = true;
    likely.answers.repeatsIn = *asked->questions.repeatIn;
  }
  Foreseen& f = foreseen.emplace(
      Foreseen{writer, "", screen.GetPage(0), screen.CursorRow(), screen.CursorCol(), screen.GetCursorShape()});
  if (const TerminalProfile profile = Answered(likely); !(profile == writer.Profile())) {
    f.bytes = f.writer.Retarget(profile);
  }
  f.bytes += f.writer.Update(f.page, f.cursorRow, f.cursorCol, f.shape, 0);
}

// The profile the writer takes from the facts and the answers (Follow): only
// a change of charset, letters or REP changes it.
TerminalProfile Terminal::Impl::Answered(const TerminalFacts& answers) const {
  const TerminalProfile answered = ChooseProfile(answers, choices);
  const TerminalProfile& now = writer.Profile();
  if (answered.charset == now.charset && answered.letters == now.letters && answered.repeat == now.repeat) return now;
  return answered;
}

// The writer takes the profile the answers so far give; the bytes that tell
// the terminal.
std::string Terminal::Impl::Follow() {
  const TerminalProfile answered = Answered(facts);
  return answered == writer.Profile() ? "" : writer.Retarget(answered);
}

// The frame foreseen is given up, and the profile the answers give, left to
// go with it, is sent on its own.
void Terminal::Impl::Settle() {
  foreseen.reset();
  if (const std::string follow = Follow(); !follow.empty()) Send(follow);
}

// Stop, continue, resize and broken-pipe signals are blocked and arrive on a
// descriptor the waits poll, never in handlers. The ending signals and the
// faults get the handler, each put there with one call that also tells what
// was there before; the descriptor reads the ending ones only where something
// holds them back (blocked, they wait there rather than strike). A signal that
// the program was started with ignored or blocked stays so.
void Terminal::Impl::WatchSignals() {
  struct sigaction stop {};
  sigaction(SIGTSTP, nullptr, &stop);
  sigset_t blocked;
  sigemptyset(&blocked);
  if (stop.sa_handler != SIG_IGN) sigaddset(&blocked, SIGTSTP);
  for (int sig : {SIGCONT, SIGWINCH, SIGPIPE}) sigaddset(&blocked, sig);  // a write to a closed line fails instead
  sigprocmask(SIG_BLOCK, &blocked, &savedMask);
  sigemptyset(&ending);
  sigemptyset(&watched);
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE}) {
    if (sigismember(&blocked, sig) == 1 && sigismember(&savedMask, sig) != 1) sigaddset(&watched, sig);
  }

  wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  giveBack.in = in;
  giveBack.out = writeFd >= 0 ? writeFd : out;
  giveBack.outFlags = writeFd >= 0 ? O_WRONLY | O_NONBLOCK : outFlags;
  giveBack.tty = tty;
  giveBack.saved = saved;
  giveBack.wakeFd = wakeFd;
  giveBack.pendingEnd.store(0);
  published.clear();
  PublishGiveBack();

  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigfillset(&action.sa_mask);  // nothing else interrupts the give-back
  auto handle = [&](int sig, bool endsInOrder) {
    if (sigismember(&savedMask, sig) == 1) return;
    struct sigaction before {};
    sigaction(sig, &action, &before);
    if (before.sa_handler == SIG_IGN) {
      sigaction(sig, &before, nullptr);
      return;
    }
    // Still there from an earlier terminal of this process: what was there
    // before that one stays the signal's own.
    if (before.sa_handler != EndOnSignal) giveBack.previous[sig] = before;
    if (endsInOrder) {
      sigaddset(&ending, sig);
      sigaddset(&watched, sig);
    }
  };
  for (int sig : EndingSignals()) handle(sig, true);
  for (int sig : kCrashSignals) handle(sig, false);
  giveBack.ending = ending;

  signalFd = signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signalFd < 0 || wakeFd < 0) {
    sigprocmask(SIG_SETMASK, &savedMask, nullptr);
    for (int fd : {signalFd, wakeFd, writeFd}) {
      if (fd >= 0) close(fd);
    }
    signalFd = wakeFd = writeFd = -1;
    throw std::runtime_error("cannot watch the terminal's signals");
  }
  giveBack.armed = true;
}

// The handler gets the bytes that give the terminal back as it stands now (the
// cursor style to put back depends on what was sent).
void Terminal::Impl::PublishGiveBack() {
  std::string bytes = writer.EndBytes();
  if (bytes == published) return;
  const int next = 1 - giveBack.current.load();
  const std::size_t size = std::min(bytes.size(), sizeof giveBack.bytes[next]);
  std::copy_n(bytes.data(), size, giveBack.bytes[next]);
  giveBack.size[next] = size;
  giveBack.current.store(next);
  published = std::move(bytes);
}

void Terminal::Impl::ApplyRawMode() {
  termios raw = saved;
  // CR is Enter and LF Ctrl-Enter; Ctrl-S and Ctrl-Q are keys, not flow control.
  raw.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ICRNL | IXON | ISTRIP | PARMRK);
  // The writer's line feeds only move down.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Keys one at a time, unechoed; Ctrl-C, Ctrl-Z and Ctrl-\ still signal.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in, TCSANOW, &raw);
}

// The terminal as it was found, whatever state it is in, without waiting for
// it: errors are ignored.
void Terminal::Impl::GiveBack() {
  foreseen.reset();
  const std::string bytes = Follow() + writer.End();
  if (writeFd >= 0) {
    SendGiveBack(writeFd, O_WRONLY | O_NONBLOCK, bytes.data(), bytes.size());
  } else {
    SendGiveBack(out, outFlags, bytes.data(), bytes.size());
  }
  if (tty) tcsetattr(in, TCSANOW, &saved);
}

// The handlers stay where they are, disarmed: a signal from here on finds the
// terminal given back and is left to what the signal had before.
void Terminal::Impl::Restore() {
  if (!active) return;
  // From here an ending signal waits: the handler must not give the terminal
  // back a second time, half-way through this.
  giveBack.inside.store(true);
  DrainAnswers();
  giveBack.armed = false;
  active = false;
  GiveBack();
  // Signals that came too late to matter are dropped before the mask goes back.
  signalfd_siginfo info;
  while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
  // The handler lets go of the wake descriptor before it is closed: the number
  // may be another file's the moment after.
  giveBack.wakeFd = -1;
  for (int* fd : {&signalFd, &wakeFd, &writeFd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  sigprocmask(SIG_SETMASK, &savedMask, nullptr);
  giveBack.inside.store(false);
  // One that came meanwhile ends the program now, as it would have.
  if (const int sig = giveBack.pendingEnd.exchange(0); sig != 0) raise(sig);
}

void Terminal::Impl::Reacquire() {
  if (tty) ApplyRawMode();
  Settle();
  Send(writer.Begin());
  PublishGiveBack();
  CheckSize();
}

// Ctrl-Z: the terminal is given back, the process stops; on resume it is
// taken again and everything is drawn afresh.
void Terminal::Impl::Suspend() {
  GiveBack();
  PublishGiveBack();
  struct sigaction standard {}, previous {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, &previous);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here until continued
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &previous, nullptr);
  // The SIGCONT that woke the process is this resume: it must not redraw a second time.
  sigset_t cont;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  const timespec none{0, 0};
  while (sigtimedwait(&cont, nullptr, &none) > 0) {
  }
  Reacquire();
}

// An ending signal the handler left for the program in here ends it now.
void Terminal::Impl::EndIfSignalled() {
  if (giveBack.pendingEnd.load() == 0) return;
  throw TerminalEnded{giveBack.pendingEnd.exchange(0)};
}

// Takes in the signals that have come; an ending one ends the program here.
// The others are noted for HandleSignals, which may not run in the middle of
// sending an update.
void Terminal::Impl::ReadSignals() {
  signalsReady = false;
  int end = 0;
  signalfd_siginfo info;
  while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    const int sig = static_cast<int>(info.ssi_signo);
    if (sigismember(&ending, sig) == 1) {
      if (end == 0) end = sig;
    } else if (sig == SIGTSTP) {
      stopRequested = true;
    } else if (sig == SIGCONT) {
      resumed = true;
    } else if (sig == SIGWINCH) {
      resized = true;
    }  // SIGPIPE: the failed write says it
  }
  if (end != 0) throw TerminalEnded{end};
}

// The descriptor is read only when a poll has found signals there.
void Terminal::Impl::HandleSignals() {
  EndIfSignalled();
  if (signalsReady) ReadSignals();
  const bool stop = std::exchange(stopRequested, false);
  const bool cont = std::exchange(resumed, false);
  const bool size = std::exchange(resized, false);
  if (stop) {
    Suspend();
  } else if (cont) {
    Reacquire();  // stopped by someone else: the modes may have been changed meanwhile
  } else if (size) {
    CheckSize();
  }
}

void Terminal::Impl::CheckSize() {
  Settle();
  winsize size{};
  if ((ioctl(out, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) && (ioctl(in, TIOCGWINSZ, &size) != 0)) {
    size = winsize{};
  }
  // A line that tells no size (a serial line) is taken to be large enough.
  rows = size.ws_row;
  cols = size.ws_col;
  tooSmall = rows > 0 && cols > 0 && (rows < TextScreen::kRows || cols < TextScreen::kCols);
  messageShown = false;
  writer.Invalidate();  // a resize redraws everything
}

void Terminal::Impl::NoteReady(const pollfd& input, const pollfd& signals) {
  inputReady = (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  if (signals.revents & POLLIN) signalsReady = true;
}

void Terminal::Impl::ReadInput(bool discard) {
  char buffer[4096];
  // A bounded number of reads: a flood of input must not keep the program from its keys.
  for (int reads = 0; reads < 16; ++reads) {
    if (!inputReady) {
      // Whether input waits, and signals too, without waiting for either.
      pollfd fds[2] = {{in, POLLIN, 0}, {signalFd, POLLIN, 0}};
      const int ready = poll(fds, 2, 0);
      if (ready < 0 && errno == EINTR) {
        EndIfSignalled();
        continue;
      }
      if (ready <= 0) return;
      NoteReady(fds[0], fds[1]);
      // Signals first: a resize decides whether the keys are for the program.
      if (!inputReady || signalsReady) return;
    }
    inputReady = false;
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      EndIfSignalled();
      continue;
    }
    if (n == 0) throw TerminalEnded{0};  // end of input
    if (n < 0) throw TerminalEnded{SIGHUP};  // a hung-up line
    if (!discard) {
      std::vector<int> decoded;
      decoder->Feed(std::string_view(buffer, static_cast<std::size_t>(n)), waitClock.Waited(), decoded);
      keys.insert(keys.end(), decoded.begin(), decoded.end());
    }
    // A read that did not fill the buffer took all there was.
    if (static_cast<std::size_t>(n) < sizeof buffer) return;
  }
}

void Terminal::Impl::Tick() {
  std::vector<int> decoded;
  decoder->Tick(waitClock.Waited(), decoded);
  keys.insert(keys.end(), decoded.begin(), decoded.end());
}

// The Esc delay runs only in here: the time the program spends on its own
// work is no silence of the terminal. An ending signal that comes just before
// the poll is no lost wake-up: the handler has written the wake descriptor.
void Terminal::Impl::Wait(int timeoutMs) {
  EndIfSignalled();
  pollfd fds[3] = {{in, POLLIN, 0}, {signalFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  waitClock.Begin(NowMs());
  const int ready = poll(fds, 3, timeoutMs);
  waitClock.End(NowMs());
  EndIfSignalled();
  if (ready > 0) NoteReady(fds[0], fds[1]);
}

void Terminal::Impl::Present() {
  AwaitAnswers();
  const int bells = screen.BellCount() - bellsRung;
  bellsRung = screen.BellCount();
  if (tooSmall) {
    if (bells > 0) Send("\a");
    ShowSizeMessage();
    return;
  }
  if (foreseen) {
    Foreseen& f = *foreseen;
    if (bells == 0 && f.page == screen.GetPage(0) && f.cursorRow == screen.CursorRow() &&
        f.cursorCol == screen.CursorCol() && f.shape == screen.GetCursorShape()) {
      writer = f.writer;
      const std::string bytes = std::move(f.bytes);
      foreseen.reset();
      if (!bytes.empty()) Send(bytes);
      PublishGiveBack();
      return;
    }
    Settle();
  }
  const std::string bytes =
      writer.Update(screen.GetPage(0), screen.CursorRow(), screen.CursorCol(), screen.GetCursorShape(), bells);
  if (!bytes.empty()) Send(bytes);
  PublishGiveBack();
}

void Terminal::Impl::ShowSizeMessage() {
  if (messageShown) return;
  Settle();
  const std::string text = "This terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
                           "; nvman needs at least " + std::to_string(TextScreen::kCols) + " x " +
                           std::to_string(TextScreen::kRows) +
                           " (columns x rows). Make it larger to carry on, or press Ctrl-C to end the program "
                           "without saving.";
  std::string bytes = writer.PlainTextBytes() + "\x1b[0m\x1b[2J";
  const std::vector<std::string> lines = WrapWords(text, cols);
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < rows; ++i) {
    bytes += "\x1b[" + std::to_string(i + 1) + "H" + lines[i];
  }
  Send(bytes);
  messageShown = true;
  writer.Invalidate();
}

std::optional<int> Terminal::Impl::TakeKey() {
  if (keys.empty()) {
    ReadInput(false);
    Tick();
  }
  if (keys.empty()) return std::nullopt;
  const int key = keys.front();
  keys.pop_front();
  return key;
}

int Terminal::Impl::NextKey() {
  for (;;) {
    TakeOver();
    HandleSignals();
    if (tooSmall) {
      // The program is held until the terminal is large enough; keys typed
      // meanwhile are not for it. A signal still ends it.
      Present();
      keys.clear();
      Wait(-1);
      ReadInput(true);
      continue;
    }
    if (const auto key = TakeKey()) return *key;
    if (signalsReady) continue;
    // Keys typed before the answers came go before the first frame.
    if (AwaitAnswers()) continue;
    // Nothing is waiting: now the terminal is brought up to date.
    Present();
    Wait(decoder->TimeoutMs(waitClock.Waited()));
  }
}

std::optional<int> Terminal::Impl::PollNextKey() {
  // A second round where the input's poll found signals: they come first.
  for (int round = 0; round < 2; ++round) {
    TakeOver();
    HandleSignals();
    if (tooSmall) {
      Present();
      keys.clear();
      ReadInput(true);
      if (signalsReady) continue;
      return std::nullopt;
    }
    if (const auto key = TakeKey()) return key;
    if (!signalsReady) break;
  }
  // Keys typed before the answers came go before the first frame.
  if (AwaitAnswers()) {
    if (const auto key = TakeKey()) return key;
  }
  Present();
  return std::nullopt;
}

Terminal::Terminal(TextScreen& screen, const TerminalOptions& options)
    : impl_(std::make_unique<Impl>(screen, options)) {}

Terminal::~Terminal() { Restore(); }

Keyboard& Terminal::GetKeyboard() { return impl_->keyboard; }

void Terminal::Restore() { impl_->Restore(); }

}  // namespace nv
