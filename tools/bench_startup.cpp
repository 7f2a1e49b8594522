// bench_startup: how long nvman takes to start and draw its first screen, the
// memory and the system calls that takes, beside a yardstick; and what a
// flood of keys and a Save cost, beside another nvman (an earlier build).
//
// Every program runs on a pseudo-terminal of 80 x 25 (TERM=xterm-256color,
// LANG=C.UTF-8), which answers nvman's questions about the terminal at once
// as a local xterm does, in a scratch folder holding a small QUICKCFG.DAT, NVM.CFG and
// norva.ctl. nvman is given E, Down, Enter (Save/Quit, then Quit) once its
// first screen is all there (as many bytes as a first run, read to silence,
// showed); the reference is a curses program given --once, which draws its
// first frame and ends. A run's time is the whole process, from fork to reap;
// its peak memory is the kernel's accounting of the finished child (maxrss).
// The programs take turns, run after run, and each nvman's ratio to the
// reference is taken run by run, so that a machine whose speed drifts still
// gives fair ratios. Medians are printed, with the spread. Where strace is on
// the PATH, one more run of each under strace -f -c counts its system calls.
//
// Then for each nvman, and the baseline: the flood, N then 100,000 arrow keys
// in the settings menu written as fast as the terminal takes them, then Esc
// and Quit, its CPU time (user and system, the kernel's accounting of the
// child); and the Save, the time from E, Enter (Save/Quit, Save) to the
// program's end, beside the time from E, Down, Enter (Quit) to its end: the
// difference is the Save's own, its flushes to disk included. The system
// calls of a flood and the flushes of a Save are counted the same way.
//
// Bare programs (--bare, tools/bench_bare.c) run in the same turns as the start-up
// only: programs that take the terminal, draw one frame and end at the first
// Enter, one on the C library alone and one on the shared C++ runtime, so
// that what loading and relocating the runtime costs can be told from what
// nvman does itself.
//
// Beside each nvman's start-up it times, in the same turns, the scripting
// options on the same files without a terminal: `--get LogPath`, and one
// `--set LogPath=...` that saves (the lock, the backup, the atomic replace),
// with a value other than the last one's each time.
//
// Then, in turns again, what other people's files cost: each nvman's
// start-up (then Quit) with TMPDIR, where the notes of interrupted saves are
// looked for, empty and holding 100,000 files; and a Save (from its keys to
// the end) in the data folder as it is and with 10,000 more files beside the
// control file. Each pair should lie within 10%.
//
// Usage: bench_startup [-n RUNS] [--reference PROGRAM] [--baseline NVMAN]
//                      [--bare PROGRAM]... [--floods N] NVMAN...
// The reference may also come from NVMAN_NCURSES_REFERENCE. It prints
// figures only: it sets no threshold and fails no build.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_child.h"

namespace {

constexpr int kQuietMs = 300;       // no output for this long: the first screen is drawn
constexpr int kRunTimeoutMs = 20000;
constexpr int kFloodKeys = 100000;
constexpr int kCrowdedTmp = 100000;   // files in the crowded TMPDIR
constexpr int kCrowdedData = 10000;   // files beside the control file in the crowded data folder
const std::string kQuitKeys = "E\x1b[B\r";  // Save/Quit, Down to Quit, Enter
const std::string kSaveKeys = "E\r";        // Save/Quit, Enter: Save

struct Program {
  std::string label;
  std::string path;
  bool reference = false;
  bool baseline = false;              // the nvman the others' flood and Save are set beside
  bool bare = false;                  // a bare program: measured in the start-up only
  std::size_t firstScreenBytes = 0;  // nvman: learnt from a first run
  std::vector<double> ms;
  std::vector<long> peakKiB;
  long calls = -1;                    // start-up's system calls, traced
  std::vector<double> floodCpuMs, saveMs, quitMs;
  long floodCalls = -1, saveFlushes = -1;
  std::vector<double> getMs, setMs;        // nvman: --get, --set
  std::vector<double> getRatio, setRatio;  // each to the start-up of the same turn
  // Start-up with TMPDIR empty and crowded; a Save with the data folder as
  // it is and crowded.
  std::vector<double> emptyTmpMs, crowdedTmpMs, plainSaveMs, crowdedSaveMs;
};

// What a run does once the first screen is there.
enum class Session {
  Quit,   // E, Down, Enter (the reference: --once, nothing)
  Save,   // E, Enter
  Flood,  // N, the arrows, Esc, then as Quit
};

struct Run {
  bool ok = false;
  double ms = 0;          // the whole process
  double endMs = 0;       // from the last keys to the end
  double cpuMs = 0;       // user and system
  long peakKiB = 0;
  std::size_t bytes = 0;
  std::size_t bytesBeforeKeys = 0;  // nvman: its first screen
  std::string problem;
};

bool WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

// The data as every run finds it: a Save's backup and new text are gone.
bool MakeData(const std::string& dir) {
  std::error_code error;
  std::filesystem::remove(dir + "/norva.ctl.bak", error);
  return WriteFile(dir + "/QUICKCFG.DAT", std::string(1421, '\0')) && WriteFile(dir + "/NVM.CFG", " 3 \r\n") &&
         WriteFile(dir + "/norva.ctl", "LOGPATH C:\\LOG\r\nDUPPATH C:\\DUP\r\n");
}

std::string FloodKeys() {
  std::string keys = "N";
  for (int i = 0; i < kFloodKeys; ++i) keys += (i / 10) % 2 == 0 ? "\x1b[B" : "\x1b[A";
  return keys;
}

double MsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Runs one program on a fresh pseudo-terminal, under the command in front of
// it (strace) where one is given. With quietMs, reads until the program has
// been quiet that long before sending the keys (the first run, which learns
// the first screen's size); otherwise sends them once the first screen's
// bytes have come. Keys go in steps, each once the program is quiet after
// the one before, as fast as the terminal takes them.
Run RunOnce(const Program& program, const std::string& dir, int quietMs, Session session,
            const std::vector<std::string>& front = {}, const std::string& tmpdir = {}) {
  Run run;
  std::vector<std::string> steps;
  if (!program.reference) {
    if (session == Session::Flood) steps = {FloodKeys(), "\x1b", kQuitKeys};
    if (session == Session::Save) steps = {kSaveKeys};
    if (session == Session::Quit) steps = {kQuitKeys};
  }
  std::vector<std::string> args = front;
  args.push_back(program.path);
  if (program.reference) args.push_back("--once");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    run.problem = std::string("forkpty: ") + std::strerror(errno);
    return run;
  }
  if (pid == 0) {
    nv::bench::SetChildEnvironment();
    if (!tmpdir.empty()) setenv("TMPDIR", tmpdir.c_str(), 1);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::size_t step = 0, sent = 0;
  bool up = program.reference;  // the first screen is there: the keys may go
  bool settling = false;        // a step is sent: the next waits for quiet
  auto lastKeys = start;
  nv::bench::XtermAnswers answers;  // nvman's questions, answered as a local xterm does
  char buffer[65536];
  for (;;) {
    const bool writing = up && !settling && step < steps.size();
    const bool learning = !up && quietMs > 0;
    const int timeout = learning ? quietMs : settling ? kQuietMs : kRunTimeoutMs;
    pollfd p{master, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
    const int ready = poll(&p, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (learning) {
        run.bytesBeforeKeys = run.bytes;
        up = true;
      } else if (settling) {
        settling = false;
      } else {
        run.problem = "no end after " + std::to_string(kRunTimeoutMs) + " ms";
        kill(pid, SIGKILL);
        break;
      }
      continue;
    }
    if (p.revents & POLLIN) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;  // EIO: the program has ended and closed the terminal
      run.bytes += static_cast<std::size_t>(n);
      const std::string reply = answers.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      if (!reply.empty() && write(master, reply.data(), reply.size()) < 0) break;
      if (!up && quietMs == 0 && run.bytes >= program.firstScreenBytes) up = true;
    } else if (writing && (p.revents & POLLOUT)) {
      const std::string& keys = steps[step];
      const ssize_t n = write(master, keys.data() + sent, std::min<std::size_t>(keys.size() - sent, 4096));
      if (n > 0) sent += static_cast<std::size_t>(n);
      if (sent == keys.size()) {
        lastKeys = std::chrono::steady_clock::now();
        ++step;
        sent = 0;
        settling = step < steps.size();
      }
    } else if (p.revents & (POLLHUP | POLLERR)) {
      break;
    }
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  close(master);
  run.ms = MsBetween(start, end);
  run.endMs = MsBetween(lastKeys, end);
  run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  run.peakKiB = usage.ru_maxrss;
  if (run.problem.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    run.problem = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                    : "ended by signal " + std::to_string(WTERMSIG(status));
  }
  if (run.problem.empty() && step < steps.size()) run.problem = "ended before its keys were all sent";
  run.ok = run.problem.empty();
  return run;
}

template <typename T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T{} : v[v.size() / 2];
}

// The driver's own anonymous memory when it forks: a child's peak counts the
// pages it shares with the driver until it execs (the driver's files are
// mapped again, not shared), so no figure can read below about this.
long OwnResidentKiB() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "RssAnon: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

// The programs run in the scratch folder: their paths are made absolute first.
std::string Absolute(const std::string& path) {
  char* full = realpath(path.c_str(), nullptr);
  if (full == nullptr) return path;
  std::string result = full;
  std::free(full);
  return result;
}

// strace on the PATH, or empty.
std::string FindStrace() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// strace -c's table: the calls of one system call ("total": of all), or -1.
long TracedCalls(const std::string& table, const std::string& name) {
  std::ifstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // % time, seconds, usecs/call, calls, [errors,] syscall
    if (w.size() >= 5 && w.back() == name && std::isdigit(static_cast<unsigned char>(w[0][0]))) {
      return std::atol(w[3].c_str());
    }
  }
  return name == "total" ? -1 : 0;
}

// One run under strace -f -c; the table is read, then removed.
bool Traced(const std::string& strace, const Program& program, const std::string& dir, Session session,
            const std::string& table, std::string& problem) {
  if (!MakeData(dir)) return false;
  const Run run = RunOnce(program, dir, 0, session, {strace, "-f", "-c", "-o", table});
  problem = run.problem;
  return run.ok;
}

// A folder holding count empty files besides what it holds.
bool Crowd(const std::string& dir, int count) {
  for (int i = 0; i < count; ++i) {
    if (!WriteFile(dir + "/FILE" + std::to_string(i) + ".MSG", "")) return false;
  }
  return true;
}

// A new folder under base called name; empty when it cannot be made.
std::string MakeFolder(const std::string& base, const std::string& name) {
  const std::string dir = base + "/" + name;
  return mkdir(dir.c_str(), 0700) == 0 ? dir : std::string();
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_startup [-n RUNS] [--reference PROGRAM] [--baseline NVMAN] [--bare PROGRAM]...\n"
               "                     [--floods N] NVMAN...\n");
  return 2;
}

std::string Spread(const std::vector<double>& v) {
  if (v.empty()) return "-";
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", Median(v), *lo, *hi);
  return text;
}

std::string Count(long n) { return n < 0 ? "-" : std::to_string(n); }

// Runs nvman with args in dir, without a terminal (standard input, output
// and error on /dev/null); the whole process, from fork to reap.
Run RunCommand(const Program& program, const std::string& dir, const std::vector<std::string>& args) {
  Run run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    run.problem = std::string("fork: ") + std::strerror(errno);
    return run;
  }
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.ms = MsBetween(start, std::chrono::steady_clock::now());
  run.peakKiB = usage.ru_maxrss;
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    run.problem = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                    : "ended by signal " + std::to_string(WTERMSIG(status));
  }
  run.ok = run.problem.empty();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21, floods = 5;
  std::vector<Program> programs;
  std::string reference, baseline;
  std::vector<std::string> bares;
  if (const char* env = std::getenv("NVMAN_NCURSES_REFERENCE")) reference = env;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-n" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--reference" && i + 1 < argc) {
      reference = argv[++i];
    } else if (arg == "--baseline" && i + 1 < argc) {
      baseline = argv[++i];
    } else if (arg == "--bare" && i + 1 < argc) {
      bares.push_back(argv[++i]);
    } else if (arg == "--floods" && i + 1 < argc) {
      floods = std::atoi(argv[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      Program program;
      program.label = arg;
      program.path = Absolute(arg);
      programs.push_back(program);
    }
  }
  if (programs.empty() || runs < 1 || floods < 0) return Usage();
  if (!baseline.empty()) {
    Program program;
    program.label = baseline + " (baseline)";
    program.path = Absolute(baseline);
    program.baseline = true;
    programs.push_back(program);
  }
  // After every nvman, before the reference, which is always the last.
  for (const std::string& bare : bares) {
    Program program;
    program.label = bare + " (bare)";
    program.path = Absolute(bare);
    program.bare = true;
    programs.push_back(program);
  }
  if (!reference.empty()) {
    Program program;
    program.label = "ncurses reference (--once)";
    program.path = Absolute(reference);
    program.reference = true;
    programs.push_back(program);
  }
  const std::string strace = FindStrace();

  const char* tmp = std::getenv("TMPDIR");
  const std::string base = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/nvman-bench-startup.XXXXXX";
  std::vector<char> dirName(base.begin(), base.end());
  dirName.push_back('\0');
  if (mkdtemp(dirName.data()) == nullptr || !MakeData(dirName.data())) {
    std::fprintf(stderr, "bench_startup: cannot make a scratch folder: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string dir = dirName.data();
  // The scratch folder goes however the run ends.
  struct Scratch {
    std::string dir;
    ~Scratch() {
      std::error_code error;
      std::filesystem::remove_all(dir, error);
    }
  } scratch{dir};
  const std::string table = dir + ".strace";
  auto fail = [](const Program& program, const std::string& problem) {
    std::fprintf(stderr, "bench_startup: %s: %s\n", program.path.c_str(), problem.c_str());
    return 1;
  };

  // A first run of each: nvman's first screen is as many bytes as it sends
  // before it falls quiet; the runs also warm the caches.
  for (Program& program : programs) {
    const Run first = RunOnce(program, dir, program.reference ? 0 : kQuietMs, Session::Quit);
    if (!first.ok) return fail(program, first.problem);
    if (!program.reference) program.firstScreenBytes = first.bytesBeforeKeys;
  }
  const long floorKiB = OwnResidentKiB();
  std::vector<std::vector<double>> ratios(programs.size());
  std::vector<std::vector<double>> memoryRatios(programs.size());
  for (int r = 0; r < runs; ++r) {
    std::vector<Run> round;
    for (Program& program : programs) {
      Run run = RunOnce(program, dir, 0, Session::Quit);
      if (!run.ok) return fail(program, run.problem);
      program.ms.push_back(run.ms);
      program.peakKiB.push_back(run.peakKiB);
      round.push_back(run);
      if (program.reference || program.bare) continue;
      const std::string value = "LogPath=C:\\LOG" + std::to_string(r % 2);
      const Run get = RunCommand(program, dir, {"--get", "LogPath"});
      if (!get.ok) return fail(program, "--get: " + get.problem);
      const Run set = RunCommand(program, dir, {"--set", value});
      if (!set.ok) return fail(program, "--set: " + set.problem);
      program.getMs.push_back(get.ms);
      program.getRatio.push_back(get.ms / run.ms);
      program.setMs.push_back(set.ms);
      program.setRatio.push_back(set.ms / run.ms);
    }
    if (!reference.empty()) {
      for (std::size_t i = 0; i + 1 < programs.size(); ++i) {
        ratios[i].push_back(round[i].ms / round.back().ms);
        memoryRatios[i].push_back(static_cast<double>(round[i].peakKiB) / static_cast<double>(round.back().peakKiB));
      }
    }
  }
  // The flood and the Save, taking turns too; each Save finds the data as it was.
  for (int r = 0; r < floods; ++r) {
    for (Program& program : programs) {
      if (program.reference || program.bare) continue;
      const Run flood = RunOnce(program, dir, 0, Session::Flood);
      if (!flood.ok) return fail(program, "the flood: " + flood.problem);
      program.floodCpuMs.push_back(flood.cpuMs);
      if (!MakeData(dir)) return fail(program, "cannot make the data again");
      const Run save = RunOnce(program, dir, 0, Session::Save);
      if (!save.ok) return fail(program, "the Save: " + save.problem);
      program.saveMs.push_back(save.endMs);
      const Run quit = RunOnce(program, dir, 0, Session::Quit);
      if (!quit.ok) return fail(program, quit.problem);
      program.quitMs.push_back(quit.endMs);
    }
  }
  // Other people's files: TMPDIR empty and crowded, the data folder as it is
  // and crowded; each start and each Save finds the data as it was.
  const std::string crowds = dir + ".crowds";
  struct Crowds {
    std::string dir;
    ~Crowds() {
      std::error_code error;
      std::filesystem::remove_all(dir, error);
    }
  } crowdsScratch{crowds};
  const std::string emptyTmp = mkdir(crowds.c_str(), 0700) == 0 ? MakeFolder(crowds, "tmp-empty") : "";
  const std::string crowdedTmp = emptyTmp.empty() ? "" : MakeFolder(crowds, "tmp-crowded");
  const std::string crowdedData = crowdedTmp.empty() ? "" : MakeFolder(crowds, "data-crowded");
  if (crowdedData.empty() || !Crowd(crowdedTmp, kCrowdedTmp) || !MakeData(crowdedData) ||
      !Crowd(crowdedData, kCrowdedData)) {
    std::fprintf(stderr, "bench_startup: cannot make the crowded folders: %s\n", std::strerror(errno));
    return 1;
  }
  // The new files on disk first, so that their writing back slows no run.
  sync();
  for (int r = 0; r < runs; ++r) {
    for (Program& program : programs) {
      if (program.reference || program.bare) continue;
      // In turns, which of each pair runs first.
      const bool crowdedFirst = r % 2 == 1;
      Run empty, crowded;
      if (crowdedFirst) crowded = RunOnce(program, dir, 0, Session::Quit, {}, crowdedTmp);
      empty = RunOnce(program, dir, 0, Session::Quit, {}, emptyTmp);
      if (!crowdedFirst) crowded = RunOnce(program, dir, 0, Session::Quit, {}, crowdedTmp);
      if (!empty.ok || !crowded.ok) return fail(program, "start-up beside TMPDIR: " + empty.problem + crowded.problem);
      program.emptyTmpMs.push_back(empty.ms);
      program.crowdedTmpMs.push_back(crowded.ms);
      if (!MakeData(dir) || !MakeData(crowdedData)) return fail(program, "cannot make the data again");
      Run plain, crowdedSave;
      if (crowdedFirst) crowdedSave = RunOnce(program, crowdedData, 0, Session::Save, {}, emptyTmp);
      plain = RunOnce(program, dir, 0, Session::Save, {}, emptyTmp);
      if (!crowdedFirst) crowdedSave = RunOnce(program, crowdedData, 0, Session::Save, {}, emptyTmp);
      if (!plain.ok || !crowdedSave.ok) return fail(program, "the Save: " + plain.problem + crowdedSave.problem);
      program.plainSaveMs.push_back(plain.endMs);
      program.crowdedSaveMs.push_back(crowdedSave.endMs);
      if (!MakeData(dir) || !MakeData(crowdedData)) return fail(program, "cannot make the data again");
    }
  }

  if (!strace.empty()) {
    for (Program& program : programs) {
      std::string problem;
      if (!Traced(strace, program, dir, Session::Quit, table, problem)) return fail(program, "traced: " + problem);
      program.calls = TracedCalls(table, "total");
      if (program.reference || program.bare || floods == 0) continue;
      if (!Traced(strace, program, dir, Session::Flood, table, problem)) return fail(program, "traced: " + problem);
      program.floodCalls = TracedCalls(table, "total");
      if (!Traced(strace, program, dir, Session::Save, table, problem)) return fail(program, "traced: " + problem);
      program.saveFlushes = TracedCalls(table, "fsync") + TracedCalls(table, "fdatasync");
    }
    std::remove(table.c_str());
  }

  std::printf("start-up: from start to end, the first screen drawn (nvman: then Quit); %d runs each, taking turns\n",
              runs);
  std::printf("%-44s %22s %16s %8s", "program", "ms median (min-max)", "peak KiB median", "calls");
  if (!reference.empty()) std::printf(" %10s %10s", "time x ref", "peak x ref");
  std::printf("\n");
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Program& p = programs[i];
    std::printf("%-44s %22s %16ld %8s", p.label.c_str(), Spread(p.ms).c_str(), Median(p.peakKiB),
                Count(p.calls).c_str());
    if (!reference.empty() && !p.reference) {
      std::printf(" %10.2f %10.2f", Median(ratios[i]), Median(memoryRatios[i]));
    }
    std::printf("\n");
  }
  std::printf("(no peak can read below about %ld KiB: the driver's own anonymous memory when it forks;\n"
              " calls: one run under strace -f -c%s)\n",
              floorKiB, strace.empty() ? ", not made: no strace on the PATH" : "");
  if (!bares.empty()) {
    std::printf("(a bare program takes the terminal, draws one frame and ends at the first Enter: what any program\n"
                " on the same libraries pays before it does anything of its own)\n");
  }

  std::printf(
      "\nscripting, without a terminal, beside the start-up of the same turn: --get LogPath, and one\n"
      "--set LogPath=... that saves (lock, backup, atomic replace)\n");
  std::printf("%-44s %12s %12s %10s %12s %10s\n", "program", "start-up ms", "--get ms", "x start-up", "--set ms",
              "x start-up");
  for (const Program& p : programs) {
    if (p.reference || p.bare) continue;
    std::printf("%-44s %12.2f %12.2f %10.2f %12.2f %10.2f\n", p.label.c_str(), Median(p.ms), Median(p.getMs),
                Median(p.getRatio), Median(p.setMs), Median(p.setRatio));
  }

  const Program* yardstick = nullptr;
  for (const Program& p : programs) {
    if (p.baseline) yardstick = &p;
  }
  if (floods > 0) {
    std::printf("\n%d,000 keys in the settings menu, and a Save; %d runs each, taking turns\n", kFloodKeys / 1000,
                floods);
    std::printf("%-44s %22s %9s %22s %22s %10s %7s\n", "program", "flood CPU ms (min-max)", "calls",
                "Save to end ms", "Quit to end ms", "Save ms", "fsyncs");
    for (const Program& p : programs) {
      if (p.reference || p.bare) continue;
      char own[32];
      std::snprintf(own, sizeof own, "%.2f", Median(p.saveMs) - Median(p.quitMs));
      std::printf("%-44s %22s %9s %22s %22s %10s %7s\n", p.label.c_str(), Spread(p.floodCpuMs).c_str(),
                  Count(p.floodCalls).c_str(), Spread(p.saveMs).c_str(), Spread(p.quitMs).c_str(), own,
                  Count(p.saveFlushes).c_str());
    }
    std::printf("(Save ms: the Save's own, the median from its keys to the end less Quit's)\n");
  }

  std::printf("\nother people's files, %d runs each, taking turns: start-up (then Quit) with TMPDIR empty and\n"
              "holding %d files; a Save, from its keys to the end, with the data folder as it is and with %d\n"
              "more files beside the control file\n",
              runs, kCrowdedTmp, kCrowdedData);
  std::printf("%-44s %22s %22s %7s %22s %22s %7s\n", "program", "TMPDIR empty ms", "TMPDIR crowded ms", "ratio",
              "Save ms", "Save crowded ms", "ratio");
  for (const Program& p : programs) {
    if (p.reference || p.bare) continue;
    std::printf("%-44s %22s %22s %7.3f %22s %22s %7.3f\n", p.label.c_str(), Spread(p.emptyTmpMs).c_str(),
                Spread(p.crowdedTmpMs).c_str(), Median(p.crowdedTmpMs) / Median(p.emptyTmpMs),
                Spread(p.plainSaveMs).c_str(), Spread(p.crowdedSaveMs).c_str(),
                Median(p.crowdedSaveMs) / Median(p.plainSaveMs));
  }

  std::printf("\ngoals\n");
  for (const Program& p : programs) {
    if (p.reference || p.baseline || p.bare) continue;
    const std::size_t i = static_cast<std::size_t>(&p - programs.data());
    if (!reference.empty()) {
      std::printf("  %-42s start-up at most 0.95 x the reference's: %s (%.2f)\n", p.label.c_str(),
                  Median(ratios[i]) <= 0.95 ? "met" : "not met", Median(ratios[i]));
      std::printf("  %-42s peak memory at most the reference's: %s (%.2f)\n", p.label.c_str(),
                  Median(memoryRatios[i]) <= 1.0 ? "met" : "not met", Median(memoryRatios[i]));
      if (p.calls >= 0 && programs.back().calls >= 0) {
        std::printf("  %-42s system calls at most the reference's: %s (%ld, reference %ld)\n", p.label.c_str(),
                    p.calls <= programs.back().calls ? "met" : "not met", p.calls, programs.back().calls);
      }
    }
    if (yardstick != nullptr && floods > 0) {
      std::printf("  %-42s flood CPU at most the baseline's: %s (%.1f ms, baseline %.1f ms)\n", p.label.c_str(),
                  Median(p.floodCpuMs) <= Median(yardstick->floodCpuMs) ? "met" : "not met", Median(p.floodCpuMs),
                  Median(yardstick->floodCpuMs));
    }
    const double tmpRatio = Median(p.crowdedTmpMs) / Median(p.emptyTmpMs);
    const double saveRatio = Median(p.crowdedSaveMs) / Median(p.plainSaveMs);
    std::printf("  %-42s start-up with a crowded TMPDIR within 10%%: %s (%.3f)\n", p.label.c_str(),
                tmpRatio <= 1.10 ? "met" : "not met", tmpRatio);
    std::printf("  %-42s a Save beside %d files within 10%%: %s (%.3f)\n", p.label.c_str(), kCrowdedData,
                saveRatio <= 1.10 ? "met" : "not met", saveRatio);
    if (p.saveFlushes >= 0) {
      std::printf("  %-42s an ordinary Save flushes twice: %s (%ld)\n", p.label.c_str(),
                  p.saveFlushes == 2 ? "met" : "not met", p.saveFlushes);
    }
  }
  return 0;
}
