#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"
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

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, -1);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Words of text in lines of at most width characters.
std::vector<std::string> Wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    auto endLine = [&] {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    };
    while (static_cast<int>(word.size()) > width) {  // a word longer than a line is cut
      endLine();
      lines.push_back(word.substr(0, static_cast<std::size_t>(width)));
      word.erase(0, static_cast<std::size_t>(width));
    }
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) endLine();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

struct Terminal::Impl {
  // The keyboard the program reads: before it waits for a key it brings the
  // terminal up to date, unless further keys are already waiting.
  class Keys : public Keyboard {
   public:
    explicit Keys(Impl& t) : t_(t) {}

   protected:
    int NextKey() override { return t_.NextKey(); }
    std::optional<int> PollNextKey() override { return t_.PollNextKey(); }

   private:
    Impl& t_;
  };

  Impl(TextScreen& s, const TerminalOptions& options) : screen(s), in(options.inFd), out(options.outFd) {
    const char* term = std::getenv("TERM");
    TerminalProfile profile = ProfileForTerm(options.term ? *options.term : term != nullptr ? term : "",
                                             std::getenv("TMUX") != nullptr);
    if (options.charset) profile.charset = *options.charset;
    writer = ScreenWriter(profile);
  }

  int NextKey();
  std::optional<int> PollNextKey();
  // The next decoded key, reading what input is there without waiting.
  std::optional<int> TakeKey();
  void TakeOver();
  void Restore();

  void ApplyRawMode();
  void GiveBack();
  void Reacquire();
  void Suspend();
  void HandleSignals();
  void CheckSize();
  void ReadInput(bool discard);
  void Tick();
  void Wait(int timeoutMs);
  void Present();
  void ShowSizeMessage();
  void Send(std::string_view bytes);

  TextScreen& screen;
  int in;
  int out;
  ScreenWriter writer;
  Keys keyboard{*this};

  bool active = false;  // the terminal is ours
  bool tty = false;     // the input is a terminal: its modes are saved
  termios saved{};
  sigset_t savedMask{};
  int signalFd = -1;

  std::optional<KeyDecoder> decoder;
  std::deque<int> keys;
  int bellsRung = 0;

  int rows = 0, cols = 0;
  bool tooSmall = false;
  bool messageShown = false;
};

void Terminal::Impl::Send(std::string_view bytes) {
  if (!WriteAll(out, bytes)) throw TerminalEnded{SIGHUP};  // the terminal has gone
}

void Terminal::Impl::TakeOver() {
  if (active) return;
  tty = isatty(in) == 1 && tcgetattr(in, &saved) == 0;

  KeyDecoderOptions options;
  options.escDelayMs = EscDelayFromEnvironment();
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

  // The signals arrive on a descriptor the key wait polls, not in handlers.
  // A signal that the program was started with ignored stays ignored.
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE}) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    if (current.sa_handler == SIG_IGN && sig != SIGPIPE) continue;
    sigaddset(&set, sig);
  }
  sigprocmask(SIG_BLOCK, &set, &savedMask);
  signalFd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signalFd < 0) {
    sigprocmask(SIG_SETMASK, &savedMask, nullptr);
    throw std::runtime_error("cannot watch the terminal's signals");
  }

  if (tty) ApplyRawMode();
  active = true;
  Send(writer.Begin());
  CheckSize();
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

// The terminal as it was found, whatever state it is in: errors are ignored.
void Terminal::Impl::GiveBack() {
  WriteAll(out, writer.End());
  if (tty) tcsetattr(in, TCSANOW, &saved);
}

void Terminal::Impl::Restore() {
  if (!active) return;
  active = false;
  GiveBack();
  // Signals that came too late to matter are dropped before the mask goes back.
  signalfd_siginfo info;
  while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
  close(signalFd);
  signalFd = -1;
  sigprocmask(SIG_SETMASK, &savedMask, nullptr);
}

void Terminal::Impl::Reacquire() {
  if (tty) ApplyRawMode();
  Send(writer.Begin());
  CheckSize();
}

// Ctrl-Z: the terminal is given back, the process stops; on resume it is
// taken again and everything is drawn afresh.
void Terminal::Impl::Suspend() {
  GiveBack();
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

void Terminal::Impl::HandleSignals() {
  int end = 0;
  bool stop = false, resumed = false, resized = false;
  signalfd_siginfo info;
  while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    switch (static_cast<int>(info.ssi_signo)) {
      case SIGHUP:
      case SIGINT:
      case SIGTERM:
      case SIGQUIT:
        if (end == 0) end = static_cast<int>(info.ssi_signo);
        break;
      case SIGTSTP: stop = true; break;
      case SIGCONT: resumed = true; break;
      case SIGWINCH: resized = true; break;
      default: break;  // SIGPIPE: the failed write says it
    }
  }
  if (end != 0) throw TerminalEnded{end};
  if (stop) {
    Suspend();
  } else if (resumed) {
    Reacquire();  // stopped by someone else: the modes may have been changed meanwhile
  } else if (resized) {
    CheckSize();
  }
}

void Terminal::Impl::CheckSize() {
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

void Terminal::Impl::ReadInput(bool discard) {
  char buffer[4096];
  // A bounded number of reads: a flood of input must not keep the program from its keys.
  for (int reads = 0; reads < 16; ++reads) {
    pollfd p{in, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n == 0) throw TerminalEnded{0};  // end of input
    if (n < 0) throw TerminalEnded{SIGHUP};  // a hung-up line
    if (discard) continue;
    std::vector<int> decoded;
    decoder->Feed(std::string_view(buffer, static_cast<std::size_t>(n)), NowMs(), decoded);
    keys.insert(keys.end(), decoded.begin(), decoded.end());
  }
}

void Terminal::Impl::Tick() {
  std::vector<int> decoded;
  decoder->Tick(NowMs(), decoded);
  keys.insert(keys.end(), decoded.begin(), decoded.end());
}

void Terminal::Impl::Wait(int timeoutMs) {
  pollfd fds[2] = {{in, POLLIN, 0}, {signalFd, POLLIN, 0}};
  poll(fds, 2, timeoutMs);
}

void Terminal::Impl::Present() {
  const int bells = screen.BellCount() - bellsRung;
  bellsRung = screen.BellCount();
  if (tooSmall) {
    if (bells > 0) Send(std::string(static_cast<std::size_t>(bells), '\a'));
    ShowSizeMessage();
    return;
  }
  const std::string bytes =
      writer.Update(screen.GetPage(0), screen.CursorRow(), screen.CursorCol(), screen.GetCursorShape(), bells);
  if (!bytes.empty()) Send(bytes);
}

void Terminal::Impl::ShowSizeMessage() {
  if (messageShown) return;
  const std::string text = "This terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
                           "; nvman needs at least " + std::to_string(TextScreen::kCols) + " x " +
                           std::to_string(TextScreen::kRows) +
                           " (columns x rows). Make it larger to carry on, or press Ctrl-C to end the program "
                           "without saving.";
  std::string bytes = "\x1b[0m\x1b[2J";
  const std::vector<std::string> lines = Wrap(text, cols);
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
    // Nothing is waiting: now the terminal is brought up to date.
    Present();
    Wait(decoder->TimeoutMs(NowMs()));
  }
}

std::optional<int> Terminal::Impl::PollNextKey() {
  TakeOver();
  HandleSignals();
  if (tooSmall) {
    Present();
    keys.clear();
    ReadInput(true);
    return std::nullopt;
  }
  if (const auto key = TakeKey()) return key;
  Present();
  return std::nullopt;
}

Terminal::Terminal(TextScreen& screen, TerminalOptions options)
    : impl_(std::make_unique<Impl>(screen, options)) {}

Terminal::~Terminal() { Restore(); }

Keyboard& Terminal::GetKeyboard() { return impl_->keyboard; }

void Terminal::Restore() { impl_->Restore(); }

}  // namespace nv
