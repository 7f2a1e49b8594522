// bench_print: the time and peak memory of `nvman --print` on the largest
// control file the program reads (16 MiB), once of line feeds only and once of
// ordinary lines (a hand-written control file over and over).
//
// Each file is put in a scratch folder with a QUICKCFG.DAT and an NVM.CFG;
// nvman --print runs on it several times as a child of its own, its output
// thrown away. For each file the tool prints the best wall time and the peak
// resident memory of the child (getrusage ru_maxrss), then whether the goals
// (at most 1 s and 100 MB) are met.
//
// Usage: bench_print [runs] [path to nvman] (default: 5 runs of the nvman
// beside this tool).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileSize = 16u << 20;
constexpr double kGoalSeconds = 1.0;
constexpr double kGoalMegabytes = 100.0;

// A control file as a sysop keeps one: a comment, keyword lines, packers.
constexpr const char* kOrdinaryBlock =
    "; Norva set-up of the board, kept by hand\r\n"
    "NODE 2:280/1 4401/0 280/100\r\n"
    "Archiver Pkzip /mex\r\n"
    "ARC Pak e /WA\r\n"
    "ZIP Pkunzip /ON\r\n"
    "LOCK\r\n"
    "POINTNET 4401\r\n"
    "USELOG\r\n"
    "LOGPATH C:\\NORVA\\LOG\r\n"
    "PACKETPATH C:\\NORVA\\PACKETS\r\n"
    "PACKETSIZE 250\r\n"
    "PACKERS\r\n"
    "ZIP 2:280/100\r\n"
    "ARJ 2:280/2 2:280/3\r\n"
    "ENDPACKERS\r\n"
    "DUPPATH C:\\NORVA\\DUP\r\n"
    "MAILPATH C:\\FD\\MAIL\r\n"
    "\r\n";

std::string LineFeeds() { return std::string(kFileSize, '\n'); }

std::string OrdinaryLines() {
  const std::string block = kOrdinaryBlock;
  std::string file;
  while (file.size() + block.size() <= kFileSize) file += block;
  return file;
}

std::size_t LinesOf(const std::string& file) {
  return static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n'));
}

struct Figures {
  double seconds = 0;
  double megabytes = 0;
  int status = -1;
};

// One run of nvman --print in dir, its output to /dev/null.
Figures RunOnce(const std::string& nvman, const fs::path& dir) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || chdir(dir.c_str()) != 0) _exit(126);
    execl(nvman.c_str(), nvman.c_str(), "--print", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return {};
  Figures f;
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.megabytes = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;  // ru_maxrss is in KiB
  f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return f;
}

std::string DefaultNvman() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? "nvman" : (self.parent_path() / "nvman").string();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string nvman = DefaultNvman();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
      runs = std::max(1, std::atoi(arg.c_str()));
    } else {
      nvman = arg;
    }
  }
  if (access(nvman.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "bench_print: no nvman at %s\n", nvman.c_str());
    return 1;
  }
  std::string scratch = (fs::temp_directory_path() / "nvman-bench.XXXXXX").string();
  if (!mkdtemp(scratch.data())) {
    std::perror("bench_print: scratch folder");
    return 1;
  }
  {
    std::ofstream(fs::path(scratch) / "QUICKCFG.DAT", std::ios::binary) << std::string(1421, '\0');
    std::ofstream(fs::path(scratch) / "NVM.CFG", std::ios::binary) << " 1 \r\n";
  }

  struct Case {
    const char* name;
    std::string (*contents)();
  };
  const Case cases[] = {{"16 MiB of line feeds", LineFeeds}, {"16 MiB of ordinary lines", OrdinaryLines}};
  std::printf("nvman --print on the largest control file it reads (best of %d runs)\n\n", runs);
  std::printf("| control file | lines | time | peak memory |\n|---|---:|---:|---:|\n");
  bool met = true, failed = false;
  for (const Case& c : cases) {
    std::size_t lines = 0;
    {
      // Made, written and let go before the child is forked: a forked child's
      // peak memory counts what it took over from this process.
      const std::string contents = c.contents();
      lines = LinesOf(contents);
      std::ofstream(fs::path(scratch) / "norva.ctl", std::ios::binary | std::ios::trunc) << contents;
    }
    Figures best;
    best.seconds = 1e9;
    for (int i = 0; i < runs; ++i) {
      const Figures f = RunOnce(nvman, scratch);
      if (f.status != 0) failed = true;
      best.seconds = std::min(best.seconds, f.seconds);
      best.megabytes = std::max(best.megabytes, f.megabytes);
    }
    std::printf("| %s | %zu | %.2f s | %.0f MB |\n", c.name, lines, best.seconds, best.megabytes);
    met = met && best.seconds <= kGoalSeconds && best.megabytes <= kGoalMegabytes;
  }
  std::printf("\ngoal: at most %.0f s and %.0f MB each: %s\n", kGoalSeconds, kGoalMegabytes, met ? "met" : "NOT met");
  if (failed) std::printf("nvman --print did not end with status 0 on every run\n");
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return failed ? 1 : 0;
}
