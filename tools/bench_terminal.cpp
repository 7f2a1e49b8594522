// bench_terminal: how many bytes nvman sends a terminal, step by step.
//
// Runs the real nvman on a pseudo-terminal of 80 x 25 (TERM=xterm-256color,
// LANG=C.UTF-8) that answers its questions about the terminal at once, as a
// local xterm does (the questions' bytes count in the first screen's), in a
// scratch folder, through a fixed session: start; N; Down
// to LogPath; open it; edit the value; back out; E; Quit. For every step it
// prints the bytes the program wrote, the content bytes the step had to
// change at the least (the glyph bytes of the cells that differ, from the
// same session run headless), their ratio and the time at 9600 baud; then
// whether the goals are met. Where a screen does not exist yet, the step
// shows what it shows.
//
// Then the flood figures. Keys invented under a flood: 20 floods of 100,000
// arrow keys into the settings menu, with an Alt-X (ESC x) after every ten,
// at ESCDELAY 10 and 25, each read by the program's own code on a
// pseudo-terminal in this process (so that every key it decodes can be
// counted), with the keys written as fast as the terminal takes them: an Esc
// or any other key that was not typed is counted, and so is an Alt-X or an
// arrow that did not come. And the
// bytes nvman sends for 10,000 Downs queued at the end of the settings menu,
// every one refused.
//
// Usage: bench_terminal [-v] [--cp437] [--no-rep] [--no-flood] [path to nvman]
// (default: the nvman beside this tool). -v also prints the bytes of every
// step; --cp437 runs nvman --cp437, whose glyphs are one byte each;
// --no-rep runs nvman --no-rep (by default xterm gets REP, and the figures of
// the same session without it are printed beside);
// --no-flood leaves out the invented-key floods (they take a while).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/settings_catalogue.h"
#include "platform/cp437.h"
#include "posix/directory_file_system.h"
#include "platform/keys.h"
#include "platform/printable.h"
#include "platform/scripted_keyboard.h"
#include "posix/terminal.h"
#include "platform/text_screen.h"
#include "bench_child.h"
#include "shell/run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kQuietMs = 150;        // no output for this long: the step is drawn
constexpr double kBytesPerSecond = 960.0;  // 9600 baud

enum class Kind { Start, MenuBar, Typed, Other };

struct Step {
  std::string name;
  std::string bytes;  // what the terminal sends for the key
  int code = 0;       // the key code the program sees
  Kind kind = Kind::Other;
};

std::vector<Step> Session() {
  std::vector<Step> steps;
  steps.push_back({"start", "", 0, Kind::Start});
  steps.push_back({"N: the settings menu", "N", 'N', Kind::Other});
  // Down item by item from the first to LogPath, wherever the catalogue puts it.
  for (int item = 2; item <= nv::kLogPathItem; ++item) {
    steps.push_back({"Down to " + std::string(nv::SettingOfItem(item).Name()), "\x1b[B", nv::key::Down, Kind::MenuBar});
  }
  steps.push_back({"Enter: open LogPath", "\r", nv::key::Enter, Kind::Other});
  steps.push_back({"Enter: the edit box", "\r", nv::key::Enter, Kind::Other});
  for (char c : std::string("D:\\NORVA")) {
    steps.push_back({std::string("type ") + c, std::string(1, c), static_cast<unsigned char>(c), Kind::Typed});
  }
  steps.push_back({"Enter: take the value", "\r", nv::key::Enter, Kind::Other});
  steps.push_back({"Esc: back to the settings menu", "\x1b", nv::key::Esc, Kind::Other});
  steps.push_back({"Esc: back to the menu bar", "\x1b", nv::key::Esc, Kind::Other});
  steps.push_back({"E: Save/Quit", "E", 'E', Kind::Other});
  steps.push_back({"Down to Quit", "\x1b[B", nv::key::Down, Kind::Other});
  steps.push_back({"Enter: Quit", "\r", nv::key::Enter, Kind::Other});
  return steps;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void MakeData(const fs::path& dir) {
  fs::create_directories(dir);
  WriteFile(dir / "QUICKCFG.DAT", std::string(1421, '\0'));
  WriteFile(dir / "NVM.CFG", " 3 \r\n");
  WriteFile(dir / "norva.ctl", "LOGPATH C:\\LOG\r\nDUPPATH C:\\DUP\r\n");
}

// The screen after the first `count` keys of the session, run headless.
nv::TextScreen::Page HeadlessScreen(const fs::path& dir, const std::vector<Step>& steps, std::size_t count) {
  nv::TextScreen screen;
  nv::ScriptedKeyboard keyboard;
  for (std::size_t i = 1; i <= count && i < steps.size(); ++i) keyboard.Add(steps[i].code);
  nv::DirectoryFileSystem files(dir);
  try {
    nv::RunProgram("", screen, keyboard, files);
  } catch (const nv::KeyScriptExhausted&) {
  }
  return screen.GetPage(0);
}

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

// Glyph bytes of the cells that look different (a blank shows only its background).
std::size_t ContentBytes(const nv::TextScreen::Page* before, const nv::TextScreen::Page& after, bool cp437) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const nv::Cell& b = after[i];
    bool differs = before == nullptr;
    if (!differs) {
      const nv::Cell& a = (*before)[i];
      const bool blank = IsBlank(b.ch);
      differs = blank != IsBlank(a.ch) || (!blank && a.ch != b.ch) || (a.attr >> 4) != (b.attr >> 4) ||
                (!blank && (a.attr & 15) != (b.attr & 15));
    }
    if (differs) bytes += cp437 ? 1 : nv::Cp437ToUtf8(b.ch).size();
  }
  return bytes;
}

// Reads what the program writes until it has been quiet for kQuietMs, or
// ended, answering its questions as xterm does where answers is given.
std::string Collect(int fd, bool& ended, nv::bench::XtermAnswers* answers = nullptr) {
  std::string out;
  char buffer[8192];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, kQuietMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return out;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
      return out;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    if (answers == nullptr) continue;
    const std::string reply = answers->Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (!reply.empty() && write(fd, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) ended = true;
  }
}

std::string DefaultNvman() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? "nvman" : (self.parent_path() / "nvman").string();
}

constexpr int kFloods = 20;
constexpr int kFloodKeys = 100000;
constexpr unsigned char kFloodEnd = 0x1D;  // Ctrl-]: ends a flood; no screen has a use for it

// The terminal's keyboard, counting what it delivers; the flood's end key
// ends the run.
class CountingKeyboard : public nv::Keyboard {
 public:
  struct FloodOver {};
  explicit CountingKeyboard(nv::Keyboard& inner) : inner_(inner) {}
  long arrows = 0, alts = 0, escs = 0, others = 0;

 protected:
  int NextKey() override { return Count(inner_.ReadKey()); }
  std::optional<int> PollNextKey() override {
    const auto key = inner_.PollKey();
    if (key) Count(*key);
    return key;
  }

 private:
  int Count(int key) {
    if (key == kFloodEnd) throw FloodOver{};
    if (key == nv::key::Up || key == nv::key::Down) {
      ++arrows;
    } else if (key == nv::key::Alt('x')) {
      ++alts;
    } else if (key == nv::key::Esc) {
      ++escs;
    } else if (key != 'N') {
      ++others;
    }
    return key;
  }
  nv::Keyboard& inner_;
};

// Once the program has taken the terminal over (before that, the line
// discipline's own line editing would take the keys), writes bytes to it as
// fast as it takes them, reading (and dropping) what the program writes
// meanwhile, until the program closes it.
[[noreturn]] void Pump(int master, const std::string& bytes) {
  std::size_t done = 0;
  char buffer[65536];
  std::string start;
  bool up = false;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  for (;;) {
    pollfd p{master, static_cast<short>(POLLIN | (up && done < bytes.size() ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 10000) <= 0) _exit(1);
    if (p.revents & POLLIN) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) _exit(0);  // the program is done
      if (!up && n > 0) {
        start.append(buffer, static_cast<std::size_t>(n));
        up = start.find("\x1b[?1049h") != std::string::npos;
      }
    } else if (p.revents & POLLOUT) {
      const ssize_t n = write(master, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 4096));
      if (n > 0) done += static_cast<std::size_t>(n);
    } else {
      _exit(0);  // hung up
    }
  }
}

constexpr int kFloodAlts = kFloodKeys / 10;

struct FloodResult {
  long escs = 0, others = 0, arrows = 0, alts = 0;
  bool finished = false;  // the flood's end key came
  double seconds = 0;
};

// One flood: N for the settings menu, then Downs and Ups, ten at a time,
// each ten followed by an Alt-X (which the menu refuses).
FloodResult Flood(const fs::path& dir, int escDelayMs) {
  std::string bytes = "N";
  for (int i = 0; i < kFloodKeys; ++i) {
    bytes += (i / 10) % 2 == 0 ? "\x1b[B" : "\x1b[A";
    if (i % 10 == 9) bytes += "\x1bx";
  }
  bytes += static_cast<char>(kFloodEnd);

  FloodResult result;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return result;
  const pid_t pump = fork();
  if (pump == 0) {
    close(slave);
    Pump(master, bytes);
  }
  close(master);
  setenv("ESCDELAY", std::to_string(escDelayMs).c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  {
    nv::TextScreen screen;
    nv::TerminalOptions options;
    options.term = "xterm-256color";
    options.answerWaitMs = 0;  // the keys' decoding is measured, not the questions
    options.inFd = slave;
    options.outFd = slave;
    nv::Terminal terminal(screen, options);
    CountingKeyboard keyboard(terminal.GetKeyboard());
    nv::DirectoryFileSystem files(dir);
    try {
      nv::RunProgram("", screen, keyboard, files);
    } catch (const CountingKeyboard::FloodOver&) {
      result.finished = true;
    } catch (const nv::TerminalEnded&) {
    }
    terminal.Restore();
    result.escs = keyboard.escs;
    result.others = keyboard.others;
    result.arrows = keyboard.arrows;
    result.alts = keyboard.alts;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  unsetenv("ESCDELAY");
  close(slave);
  waitpid(pump, nullptr, 0);
  return result;
}

// The bytes nvman sends for 10,000 Downs queued at the end of the settings
// menu (End first), every one refused with the bell.
long QueuedDownsBytes(const std::string& nvman, const fs::path& dir) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return -1;
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    nv::bench::SetChildEnvironment();
    execl(nvman.c_str(), nvman.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  bool ended = false;
  nv::bench::XtermAnswers answers;
  auto send = [&](const std::string& keys) {
    if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) ended = true;
    return Collect(master, ended, &answers);
  };
  Collect(master, ended, &answers);
  send("N");
  send("\x1b[F");  // End: the last item
  std::string downs;
  for (int i = 0; i < 10000; ++i) downs += "\x1b[B";
  const long bytes = static_cast<long>(send(downs).size());
  for (const char* keys : {"\x1b", "E", "\x1b[B", "\r"}) send(keys);
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  return bytes;
}

}  // namespace

// What one run of the session sent, step by step.
struct SessionRun {
  std::vector<std::size_t> bytes;  // a figure a step
  bool ended = false;              // nvman ended normally
};

// Runs the session on a pseudo-terminal with nvman and the given options;
// prints the table of its steps when print is set.
SessionRun RunSession(const std::string& nvman, const fs::path& dir, const fs::path& headless,
                      const std::vector<std::string>& options, bool oneByteGlyphs, bool print, bool verbose) {
  SessionRun run;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  std::vector<std::string> args{nvman};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return run;
  }
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    nv::bench::SetChildEnvironment();
    execv(nvman.c_str(), argv.data());
    _exit(127);
  }

  const std::vector<Step> steps = Session();
  if (print) std::printf("%-3s %-34s %7s %8s %6s %9s\n", "", "step", "bytes", "content", "ratio", "at 9600");
  bool ended = false;
  nv::bench::XtermAnswers answers;
  nv::TextScreen::Page previous{};
  for (std::size_t i = 0; i < steps.size() && !ended; ++i) {
    const Step& step = steps[i];
    if (!step.bytes.empty() && write(master, step.bytes.data(), step.bytes.size()) < 0) break;
    const std::string out = Collect(master, ended, &answers);
    run.bytes.push_back(out.size());
    if (!print) continue;
    const nv::TextScreen::Page screen = HeadlessScreen(headless, steps, i);
    const std::size_t content = ContentBytes(i == 0 ? nullptr : &previous, screen, oneByteGlyphs);
    previous = screen;
    char ratio[16] = "-";
    if (content > 0) {
      std::snprintf(ratio, sizeof ratio, "%.2f", static_cast<double>(out.size()) / static_cast<double>(content));
    }
    std::printf("%-3zu %-34s %7zu %8zu %6s %8.2fs\n", i, step.name.c_str(), out.size(), content, ratio,
                static_cast<double>(out.size()) / kBytesPerSecond);
    if (verbose) std::printf("      %s\n", nv::Printable(out).c_str());
  }
  if (!ended) {
    bool more = false;
    Collect(master, more, &answers);
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  run.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The bytes of the step whose name begins with prefix, or 0.
std::size_t StepBytes(const SessionRun& run, const std::string& prefix) {
  const std::vector<Step> steps = Session();
  for (std::size_t i = 0; i < steps.size() && i < run.bytes.size(); ++i) {
    if (steps[i].name.rfind(prefix, 0) == 0) return run.bytes[i];
  }
  return 0;
}

int main(int argc, char** argv) {
  bool verbose = false, cp437 = false, flood = true, repeat = true;
  std::string nvman = DefaultNvman();
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-v") {
      verbose = true;
    } else if (std::string(argv[i]) == "--cp437") {
      cp437 = true;
    } else if (std::string(argv[i]) == "--no-rep") {
      repeat = false;
    } else if (std::string(argv[i]) == "--no-flood") {
      flood = false;
    } else {
      nvman = argv[i];
    }
  }
  if (access(nvman.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "bench_terminal: no nvman at %s\n", nvman.c_str());
    return 2;
  }
  std::string scratchTemplate = (fs::temp_directory_path() / "nvman-bench.XXXXXX").string();
  if (mkdtemp(scratchTemplate.data()) == nullptr) return 2;
  const fs::path scratch = scratchTemplate;
  MakeData(scratch / "tty");
  MakeData(scratch / "headless");
  MakeData(scratch / "plain");

  std::vector<std::string> options;
  if (cp437) options.push_back("--cp437");
  if (!repeat) options.push_back("--no-rep");
  std::string shown;
  for (const std::string& o : options) shown += " " + o;
  // REP goes to xterm only in UTF-8 (or the VT100 set): raw CP437 never repeats.
  const bool repeats = repeat && !cp437;
  std::printf("nvman%s on a pseudo-terminal, 80 x 25, TERM=xterm-256color, LANG=C.UTF-8%s\n\n", shown.c_str(),
              repeats ? " (REP)" : "");
  const SessionRun run =
      RunSession(nvman, scratch / "tty", scratch / "headless", options, cp437, true, verbose);
  // The same session without REP, for the figures REP saves.
  SessionRun plain;
  if (repeats) {
    std::vector<std::string> noRep = options;
    noRep.push_back("--no-rep");
    plain = RunSession(nvman, scratch / "plain", scratch / "headless", noRep, cp437, false, false);
  }

  std::size_t total = 0, worstBar = 0, worstTyped = 0;
  double worstRatio = 0;
  std::string worstRatioStep;
  {
    const std::vector<Step> steps = Session();
    nv::TextScreen::Page previous{};
    for (std::size_t i = 0; i < run.bytes.size(); ++i) {
      total += run.bytes[i];
      const nv::TextScreen::Page screen = HeadlessScreen(scratch / "headless", steps, i);
      const std::size_t content = ContentBytes(i == 0 ? nullptr : &previous, screen, cp437);
      previous = screen;
      if (content > 0) {
        const double r = static_cast<double>(run.bytes[i]) / static_cast<double>(content);
        if (r > worstRatio) {
          worstRatio = r;
          worstRatioStep = steps[i].name;
        }
      }
      if (steps[i].kind == Kind::MenuBar) worstBar = std::max(worstBar, run.bytes[i]);
      if (steps[i].kind == Kind::Typed) worstTyped = std::max(worstTyped, run.bytes[i]);
    }
  }
  const std::size_t firstScreen = run.bytes.empty() ? 0 : run.bytes[0];
  const std::size_t logPathBox = StepBytes(run, "Enter: open LogPath");
  const std::size_t backToBar = StepBytes(run, "Esc: back to the menu bar");

  MakeData(scratch / "downs");
  const long queuedDowns = QueuedDownsBytes(nvman, scratch / "downs");
  struct FloodFigure {
    int escDelayMs;
    long escs = 0, others = 0, lost = 0, lostAlts = 0, unfinished = 0;
    double seconds = 0;
  };
  std::vector<FloodFigure> floods;
  if (flood) {
    MakeData(scratch / "flood");
    signal(SIGPIPE, SIG_IGN);
    for (int delay : {10, 25}) {
      FloodFigure f{delay};
      for (int i = 0; i < kFloods; ++i) {
        const FloodResult r = Flood(scratch / "flood", delay);
        f.escs += r.escs;
        f.others += r.others;
        f.lost += kFloodKeys - r.arrows;
        f.lostAlts += kFloodAlts - r.alts;
        if (!r.finished) ++f.unfinished;
        f.seconds += r.seconds;
      }
      floods.push_back(f);
    }
  }
  fs::remove_all(scratch);

  std::printf("\ntotal %zu bytes, %.1f s at 9600 baud\n\n", total, static_cast<double>(total) / kBytesPerSecond);
  bool met = true;
  auto goal = [&](const char* what, bool ok, const std::string& figure) {
    std::printf("  %-4s %-52s %s\n", ok ? "met" : "MISS", what, figure.c_str());
    met = met && ok;
  };
  if (repeats) {
    std::size_t plainTotal = 0;
    for (std::size_t b : plain.bytes) plainTotal += b;
    std::printf("without REP (--no-rep): first screen %zu bytes, LogPath box %zu, back to the bar %zu, "
                "the whole session %zu (%.1f s at 9600 baud)\n\n",
                plain.bytes.empty() ? 0 : plain.bytes[0], StepBytes(plain, "Enter: open LogPath"),
                StepBytes(plain, "Esc: back to the menu bar"), plainTotal,
                static_cast<double>(plainTotal) / kBytesPerSecond);
    goal("first screen at most 600 bytes (REP)", firstScreen <= 600, std::to_string(firstScreen));
    goal("Enter: the LogPath box at most 600 bytes (REP)", logPathBox <= 600, std::to_string(logPathBox));
    goal("Esc back to the menu bar at most 450 bytes (REP)", backToBar <= 450, std::to_string(backToBar));
  } else {
    goal("first screen at most 6000 bytes", firstScreen <= 6000, std::to_string(firstScreen));
  }
  goal("one step of the settings-menu bar at most 60 bytes", worstBar <= 60, "worst " + std::to_string(worstBar));
  goal("one character typed in overwrite mode at most 4 bytes", worstTyped <= 4,
       "worst " + std::to_string(worstTyped));
  char worst[64];
  std::snprintf(worst, sizeof worst, "worst %.2f", worstRatio);
  goal("every step at most 1.3 times its content bytes", worstRatio <= 1.3,
       std::string(worst) + (worstRatioStep.empty() ? "" : " (" + worstRatioStep + ")"));
  goal("10,000 queued Downs at the end of a list at most 60 bytes", queuedDowns >= 0 && queuedDowns <= 60,
       std::to_string(queuedDowns));
  for (const FloodFigure& f : floods) {
    char what[96], figure[128];
    std::snprintf(what, sizeof what, "no invented Esc in %d floods of %d keys, ESCDELAY %d", kFloods, kFloodKeys,
                  f.escDelayMs);
    std::snprintf(figure, sizeof figure, "%ld Esc (%ld other keys invented, %ld arrows and %ld Alt-X lost; %.1f s)",
                  f.escs, f.others, f.lost, f.lostAlts, f.seconds);
    goal(what, f.escs == 0, figure);
    std::snprintf(what, sizeof what, "no key lost in those floods, ESCDELAY %d", f.escDelayMs);
    std::snprintf(figure, sizeof figure, "%ld arrows, %ld Alt-X lost", f.lost, f.lostAlts);
    goal(what, f.lost == 0 && f.lostAlts == 0, figure);
    if (f.unfinished > 0) {
      std::printf("       %ld of the floods at ESCDELAY %d ended before their last key\n", f.unfinished, f.escDelayMs);
      met = false;
    }
  }
  if (!run.ended || (repeats && !plain.ended)) {
    std::printf("\nnvman did not end normally\n");
    met = false;
  }
  return met ? 0 : 1;
}
