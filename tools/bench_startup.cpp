// bench_startup: how long nvman takes to start and draw its first screen, and
// the memory it takes, beside a yardstick.
//
// Every program runs on a pseudo-terminal of 80 x 25 (TERM=xterm-256color,
// LANG=C.UTF-8) in a scratch folder holding a small QUICKCFG.DAT, NVM.CFG and
// norva.ctl. nvman is given E, Down, Enter (Save/Quit, then Quit) once its
// first screen is all there (as many bytes as a first run, read to silence,
// showed); the reference is a curses program given --once, which draws its
// first frame and ends. A run's time is the whole process, from fork to reap;
// its peak memory is the kernel's accounting of the finished child (maxrss).
// The programs take turns, run after run, and each nvman's ratio to the
// reference is taken run by run, so that a machine whose speed drifts still
// gives fair ratios. Medians are printed, with the spread.
//
// Beside each nvman's start-up it times, in the same turns, the scripting
// options on the same files without a terminal: `--get LogPath`, and one
// `--set LogPath=...` that saves (the lock, the backup, the atomic replace),
// with a value other than the last one's each time.
//
// Usage: bench_startup [-n RUNS] [--reference PROGRAM] NVMAN...
// The reference may also come from NVMAN_NCURSES_REFERENCE. It prints
// figures only: it sets no threshold and fails no build.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kQuietMs = 300;       // no output for this long: the first screen is drawn
constexpr int kRunTimeoutMs = 10000;

struct Program {
  std::string label;
  std::string path;
  bool reference = false;
  std::size_t firstScreenBytes = 0;  // nvman: learnt from a first run
  std::vector<double> ms;
  std::vector<long> peakKiB;
  std::vector<double> getMs, setMs;            // nvman: --get, --set
  std::vector<double> getRatio, setRatio;      // each to the start-up of the same turn
};

struct Run {
  bool ok = false;
  double ms = 0;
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

bool MakeData(const std::string& dir) {
  return WriteFile(dir + "/QUICKCFG.DAT", std::string(1421, '\0')) && WriteFile(dir + "/NVM.CFG", " 3 \r\n") &&
         WriteFile(dir + "/norva.ctl", "LOGPATH C:\\LOG\r\nDUPPATH C:\\DUP\r\n");
}

// Runs one program on a fresh pseudo-terminal. With quietMs, reads until the
// program has been quiet that long before sending the keys (the first run,
// which learns the first screen's size); otherwise sends them once the first
// screen's bytes have come.
Run RunOnce(const Program& program, const std::string& dir, int quietMs) {
  Run run;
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
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("TMUX");
    unsetenv("STY");
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (program.reference) {
      execl(program.path.c_str(), program.path.c_str(), "--once", static_cast<char*>(nullptr));
    } else {
      execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  const std::string quit = "E\x1b[B\r";
  bool keysSent = program.reference;
  char buffer[16384];
  for (;;) {
    const bool learning = !keysSent && quietMs > 0;
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, learning ? quietMs : kRunTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (!learning) {
        run.problem = "no end after " + std::to_string(kRunTimeoutMs) + " ms";
        kill(pid, SIGKILL);
        break;
      }
      run.bytesBeforeKeys = run.bytes;
      keysSent = write(master, quit.data(), quit.size()) == static_cast<ssize_t>(quit.size());
      continue;
    }
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the program has ended and closed the terminal
    run.bytes += static_cast<std::size_t>(n);
    if (!keysSent && quietMs == 0 && run.bytes >= program.firstScreenBytes) {
      keysSent = write(master, quit.data(), quit.size()) == static_cast<ssize_t>(quit.size());
    }
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  close(master);
  run.ms = std::chrono::duration<double, std::milli>(end - start).count();
  run.peakKiB = usage.ru_maxrss;
  if (run.problem.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    run.problem = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                    : "ended by signal " + std::to_string(WTERMSIG(status));
  }
  run.ok = run.problem.empty();
  return run;
}

// Runs nvman with args in dir, without a terminal (standard input, output
// and error on /dev/null); whole process, from fork to reap.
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
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    run.problem = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                    : "ended by signal " + std::to_string(WTERMSIG(status));
  }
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

int Usage() {
  std::fprintf(stderr, "usage: bench_startup [-n RUNS] [--reference PROGRAM] NVMAN...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  std::vector<Program> programs;
  std::string reference;
  if (const char* env = std::getenv("NVMAN_NCURSES_REFERENCE")) reference = env;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-n" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--reference" && i + 1 < argc) {
      reference = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      Program program;
      program.label = arg;
      program.path = Absolute(arg);
      programs.push_back(program);
    }
  }
  if (programs.empty() || runs < 1) return Usage();
  if (!reference.empty()) {
    Program program;
    program.label = "ncurses reference (--once)";
    program.path = Absolute(reference);
    program.reference = true;
    programs.push_back(program);
  }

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
      for (const char* name : {"NVM.CFG", "QUICKCFG.DAT", "norva.ctl", "norva.ctl.bak", "nvman.lock"}) {
        std::remove((dir + "/" + name).c_str());
      }
      rmdir(dir.c_str());
    }
  } scratch{dir};

  // A first run of each: nvman's first screen is as many bytes as it sends
  // before it falls quiet; the runs also warm the caches.
  for (Program& program : programs) {
    const Run first = RunOnce(program, dir, program.reference ? 0 : kQuietMs);
    if (!first.ok) {
      std::fprintf(stderr, "bench_startup: %s: %s\n", program.path.c_str(), first.problem.c_str());
      return 1;
    }
    if (!program.reference) program.firstScreenBytes = first.bytesBeforeKeys;
  }
  const long floorKiB = OwnResidentKiB();
  std::vector<std::vector<double>> ratios(programs.size());
  std::vector<std::vector<double>> memoryRatios(programs.size());
  for (int r = 0; r < runs; ++r) {
    std::vector<Run> round;
    for (Program& program : programs) {
      Run run = RunOnce(program, dir, 0);
      if (!run.ok) {
        std::fprintf(stderr, "bench_startup: %s: %s\n", program.path.c_str(), run.problem.c_str());
        return 1;
      }
      program.ms.push_back(run.ms);
      program.peakKiB.push_back(run.peakKiB);
      round.push_back(run);
      if (program.reference) continue;
      const std::string value = "LogPath=C:\\LOG" + std::to_string(r % 2);
      for (const auto& [args, times, ratios] :
           {std::tuple{std::vector<std::string>{"--get", "LogPath"}, &program.getMs, &program.getRatio},
            std::tuple{std::vector<std::string>{"--set", value}, &program.setMs, &program.setRatio}}) {
        const Run scripted = RunCommand(program, dir, args);
        if (!scripted.ok) {
          std::fprintf(stderr, "bench_startup: %s %s: %s\n", program.path.c_str(), args.front().c_str(),
                       scripted.problem.c_str());
          return 1;
        }
        times->push_back(scripted.ms);
        ratios->push_back(scripted.ms / run.ms);
      }
    }
    if (!reference.empty()) {
      for (std::size_t i = 0; i + 1 < programs.size(); ++i) {
        ratios[i].push_back(round[i].ms / round.back().ms);
        memoryRatios[i].push_back(static_cast<double>(round[i].peakKiB) / static_cast<double>(round.back().peakKiB));
      }
    }
  }

  std::printf("start-up: from start to end, the first screen drawn (nvman: then Quit); %d runs each, taking turns\n",
              runs);
  std::printf("%-44s %22s %16s", "program", "ms median (min-max)", "peak KiB median");
  if (!reference.empty()) std::printf(" %10s %10s", "time x ref", "peak x ref");
  std::printf("\n");
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Program& p = programs[i];
    const auto [minMs, maxMs] = std::minmax_element(p.ms.begin(), p.ms.end());
    char spread[64];
    std::snprintf(spread, sizeof spread, "%.2f (%.2f-%.2f)", Median(p.ms), *minMs, *maxMs);
    std::printf("%-44s %22s %16ld", p.label.c_str(), spread, Median(p.peakKiB));
    if (!reference.empty() && !p.reference) {
      std::printf(" %10.2f %10.2f", Median(ratios[i]), Median(memoryRatios[i]));
    }
    std::printf("\n");
  }
  std::printf("(no peak can read below about %ld KiB: the driver's own anonymous memory when it forks)\n", floorKiB);
  std::printf("\nscripting, without a terminal, beside the start-up of the same turn: --get LogPath, and one\n"
              "--set LogPath=... that saves (lock, backup, atomic replace)\n");
  std::printf("%-44s %12s %12s %10s %12s %10s\n", "program", "start-up ms", "--get ms", "x start-up", "--set ms",
              "x start-up");
  for (const Program& p : programs) {
    if (p.reference) continue;
    std::printf("%-44s %12.2f %12.2f %10.2f %12.2f %10.2f\n", p.label.c_str(), Median(p.ms), Median(p.getMs),
                Median(p.getRatio), Median(p.setMs), Median(p.setRatio));
  }
  if (!reference.empty()) {
    std::printf("goal: at most 0.85 x the reference's start-up and at most its peak memory\n");
    for (std::size_t i = 0; i + 1 < programs.size(); ++i) {
      const bool met = Median(ratios[i]) <= 0.85 && Median(memoryRatios[i]) <= 1.0;
      std::printf("  %-42s %s\n", programs[i].label.c_str(), met ? "met" : "not met");
    }
  }
  return 0;
}
