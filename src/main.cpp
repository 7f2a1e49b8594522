// nvman: the Norva Manager, on a terminal: the program's flow (entry.h) on
// the posix/ wing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/control_file.h"
#include "entry.h"
#include "platform/glyphs.h"
#include "platform/printable.h"
#include "platform/screen_writer.h"
#include "posix/directory_file_system.h"
#include "posix/edit_lock.h"
#include "posix/process.h"
#include "posix/standard_streams.h"
#include "posix/terminal.h"
#include "shell/command_line.h"

#ifndef NVMAN_HELP_FROM_BIN
#define NVMAN_HELP_FROM_BIN "../share/nvman"
#endif

namespace {

// The directory by its full path, as the sysop knows it: "." from cron or a
// script would not say which board is meant. Its links resolved where it can
// be reached, else made absolute as it stands ("no/.." is not "", where "no"
// is missing).
std::string FullPath(const std::string& dir) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::canonical(dir, error);
  if (error) full = std::filesystem::absolute(dir, error);
  if (error) return dir;
  std::string shown = full.string();
  for (;;) {
    if (shown.size() > 2 && shown.ends_with("/.")) {
      shown.resize(shown.size() - 2);
    } else if (shown.size() > 1 && shown.back() == '/') {
      shown.pop_back();
    } else {
      return shown;
    }
  }
}

nv::System::Problem DirectoryProblem(const std::string& dir) {
  const auto shown = [&dir] { return "cannot work in '" + nv::Printable(FullPath(dir)) + "': "; };
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) {
    const int err = errno;
    return {shown() + std::strerror(err), 2};
  }
  if (!S_ISDIR(st.st_mode)) return {shown() + "it is not a directory", 2};
  if (faccessat(AT_FDCWD, dir.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
    const int err = errno;
    return {shown() + std::strerror(err) +
                " (nvman needs read and search permission there to find its files; a Save also needs write "
                "permission, or writes norva.ctl in place)",
            1};
  }
  return {};
}

// The help file installed with the program, found from where the program lies,
// so that a package and an install under any prefix both find theirs.
std::filesystem::path InstalledHelpFile() {
  const std::filesystem::path exe = nv::ExecutablePath();
  if (exe.empty()) return {};
  return (exe.parent_path() / NVMAN_HELP_FROM_BIN / "nv_man.hlp").lexically_normal();
}

// A closed standard stream would be taken by the first file the program
// opens (the lock file, say), and a value or the report of a Save would then
// be written into that file. Each closed one is held by /dev/null opened for
// reading only, so that what is written there fails and is told, as on a
// closed stream.
void HoldClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

// The charset of the terminal on fd as the locale and TERM give it (a
// script's output asks the terminal nothing: its answers would mix with what
// the script reads); none when fd is no terminal.
std::optional<nv::CharsetChoice> TerminalCharset(int fd, const nv::CommandLine& command) {
  if (isatty(fd) == 0) return std::nullopt;
  nv::TerminalFacts facts;
  const char* term = std::getenv("TERM");
  facts.term = term != nullptr ? term : "";
  facts.codeset = nv::LocaleCodeset();
  facts.insideTmux = std::getenv("TMUX") != nullptr;
  facts.insideScreen = std::getenv("STY") != nullptr;
  const nv::TerminalProfile profile = nv::ChooseProfile(facts, {command.charset, nv::RepeatChoice::Never});
  return nv::CharsetChoice{profile.charset, profile.letters};
}

// The data directory in full, for the line that tells where QUICKCFG.DAT
// was looked for; as given where it cannot be resolved.
std::filesystem::path FullDirectory(const std::string& dir) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::canonical(dir, error);
  return error ? std::filesystem::path(dir) : full;
}

// The POSIX side of the program: the terminal, the directory's files, the
// lock and the process's signals.
class PosixSystem final : public nv::System {
 public:
  PosixSystem(int argc, char** argv) : argc_(argc), argv_(argv) {}

  const char* Device() const override { return "terminal"; }
  void Prepare() override {
    // A write beyond a file-size limit fails with EFBIG and is told like any
    // failed write, to the end: the last message too, whose own failure must
    // not end the program by SIGXFSZ or change its status.
    std::signal(SIGXFSZ, SIG_IGN);
  }
  std::vector<std::string> Arguments() override { return {argv_ + (argc_ > 0 ? 1 : 0), argv_ + argc_}; }
  // What standard error cannot take (a full disk, a file-size limit) goes to
  // the terminal (see StandardError), once the screen has been given back.
  nv::TextOut& Output() override { return nv::StandardOutput(); }
  nv::TextOut& Errors() override { return nv::StandardError(); }
  std::optional<std::string> WriteOutput(const std::string& text) override {
    if (const int err = nv::WriteWhole(STDOUT_FILENO, text)) return std::strerror(err);
    return std::nullopt;
  }
  Problem DirectoryProblem(const std::string& dir) override { return ::DirectoryProblem(dir); }
  bool IsDirectory(const std::string& name) override {
    struct stat st {};
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  std::filesystem::path FullDirectory(const std::string& dir) override { return ::FullDirectory(dir); }
  void HoldClosedStandardStreams() override { ::HoldClosedStandardStreams(); }
  std::optional<std::string> ReadFile(const std::string& name, std::string& text) override {
    const int fd = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    int reason = fd < 0 ? errno : 0;
    // On the heap, left unset: of a large frame on the stack every page is
    // probed (stack-clash protection) and stays in memory; here only the
    // bytes read touch it.
    constexpr std::size_t kChunk = 65536;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
    while (reason == 0) {
      const ssize_t got = read(fd, buffer.get(), kChunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) reason = errno;
      if (got <= 0) break;
      text.append(buffer.get(), static_cast<std::size_t>(got));
      if (text.size() > nv::kMaxFileSize) reason = EFBIG;
    }
    if (fd > STDERR_FILENO) close(fd);
    if (reason == 0) return std::nullopt;
    return std::strerror(reason);
  }
  std::optional<nv::CharsetChoice> StreamCharset(bool output, const nv::CommandLine& command) override {
    return TerminalCharset(output ? STDOUT_FILENO : STDERR_FILENO, command);
  }

  nv::FileSystem& OpenFiles(const std::string& dir) override { return files_.emplace(dir); }
  void Lock() override { lock_.emplace(files_->DirectoryDescriptor(), files_->NameOnDisk(nv::kControlFileName)); }
  bool LockHeld() override { return lock_->Held(); }
  bool LockUnavailable() override { return lock_->GetState() == nv::EditLock::State::Unavailable; }
  std::string LockRefusal() override { return lock_->Refusal(); }
  void Locked() override {
    // Temporary files of a killed save can be there only where a killed copy
    // left its lock file: they go now, and the saves need not look for them.
    if (lock_->Held()) {
      if (!lock_->MadeItsFile()) {
        files_->RemoveLeftOvers(nv::kControlFileName);
        files_->RemoveLeftOvers("NVM.CFG");
      }
      files_->LeftOversPossible(false);
    }
    // A lock file removed by hand meanwhile is made anew before the Save.
    files_->BeforeSave([this] {
      if (lock_) lock_->Renew();
    });
  }
  void Unlock() override { lock_.reset(); }

  std::string StreamProblem() override { return nv::StandardStreamProblem(); }
  std::string SessionProblem() override {
    ::HoldClosedStandardStreams();  // standard error, which a session may run without
    term_ = std::getenv("TERM");
    return nv::TermProblem(term_);
  }
  nv::FileSystem* HelpShelf() override {
    if (!shelf_) {
      const std::filesystem::path installed = InstalledHelpFile();
      if (installed.empty()) return nullptr;
      shelf_.emplace(installed.parent_path());
    }
    return shelf_->DirectoryDescriptor() >= 0 ? &*shelf_ : nullptr;
  }
  Ending Session(const nv::CommandLine& command, nv::TextScreen& screen,
                 const std::function<void(nv::Keyboard&)>& run) override {
    nv::TerminalOptions options;
    options.charset = command.charset;
    options.repeat = command.forceRepeat ? nv::RepeatChoice::Always
                     : command.repeat    ? nv::RepeatChoice::Ask
                                         : nv::RepeatChoice::Never;
    options.codeset = nv::LocaleCodeset();  // which characters the terminal shows
    Ending ending;
    nv::Terminal terminal(screen, options);
    try {
      run(terminal.GetKeyboard());
    } catch (const nv::TerminalEnded& e) {
      // A hang-up, terminate or interrupt, or the end of input: nothing is written.
      ending.ended = true;
      ending.inputEnded = e.signal == 0;
      endSignal_ = e.signal;
    }
    terminal.Restore();
    return ending;
  }
  std::string SessionWarning() override {
    if (nv::IsKnownTerm(term_)) return "";
    return "nvman: TERM=" + nv::Printable(term_) + " is a terminal nvman does not know; the screen was " +
           "drawn for a plain ANSI one (set TERM to the terminal's name, such as xterm-256color)\n";
  }
  int EndedStatus() override {
    // With the terminal given back, end as the signal would have ended us.
    if (endSignal_ != SIGQUIT) {
      std::signal(endSignal_, SIG_DFL);
      std::raise(endSignal_);
    }
    return 128 + endSignal_;
  }

 private:
  int argc_;
  char** argv_;
  std::optional<nv::DirectoryFileSystem> files_;
  std::optional<nv::EditLock> lock_;
  // The installed help file's directory.
  std::optional<nv::DirectoryFileSystem> shelf_;
  const char* term_ = nullptr;
  int endSignal_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  PosixSystem system(argc, argv);
  return nv::RunNvman(system);
}
