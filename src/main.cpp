// nvman: the Norva Manager, on a terminal.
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
#include <optional>
#include <ostream>
#include <string>

#include "builtin_help.h"
#include "config/control_file.h"
#include "platform/file_system.h"
#include "platform/glyphs.h"
#include "platform/printable.h"
#include "platform/screen_writer.h"
#include "platform/text_screen.h"
#include "posix/directory_file_system.h"
#include "posix/edit_lock.h"
#include "posix/process.h"
#include "posix/standard_streams.h"
#include "posix/terminal.h"
#include "shell/command_line.h"
#include "shell/dry_run.h"
#include "shell/run.h"
#include "shell/script.h"
#include "shell/session_files.h"
#include "shell/startup.h"

#ifndef NVMAN_HELP_FROM_BIN
#define NVMAN_HELP_FROM_BIN "../share/nvman"
#endif

namespace {

// Why the data directory cannot be worked in, and the exit status to end
// with; no text when it can. Checked before the terminal is taken: a directory
// that cannot be listed would make every file look missing. One that cannot be
// written still works: a Save then writes the control file in place.
struct Problem {
  std::string text;
  int status = 0;
};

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

Problem DirectoryProblem(const std::string& dir) {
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

// The DOS words stay what they were (M alone: monochrome; any other words:
// colour), but a word that names a directory was meant for --dir: the program
// would otherwise edit the files of the current directory. M itself is the
// DOS switch, whatever the current directory holds.
std::string DirectoryWordProblem(const nv::CommandLine& command) {
  for (const std::string& word : command.dosWords) {
    if (nv::IsMonochromeCommandLine(word)) continue;
    struct stat st {};
    if (stat(word.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      return "'" + nv::Printable(word) + "' is a directory, but the words after the options are the DOS command " +
             "line (M: monochrome); --dir " + nv::Printable(word) + " works in it";
    }
  }
  return "";
}

// The data directory in full, for the line that tells where QUICKCFG.DAT
// was looked for; as given where it cannot be resolved.
std::filesystem::path FullDirectory(const std::string& dir) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::canonical(dir, error);
  return error ? std::filesystem::path(dir) : full;
}

// --help and --version: the text to standard output, or status 1 and the
// reason when it cannot be written there (a full disk, a closed stream).
int PrintText(const std::string& text) {
  if (const int err = nv::WriteWhole(STDOUT_FILENO, text)) {
    nv::StandardError() << "nvman: write error: " << std::strerror(err) << "\n";
    return 1;
  }
  return 0;
}

// The help file installed with the program, found from where the program lies,
// so that a package and an install under any prefix both find theirs.
std::filesystem::path InstalledHelpFile() {
  const std::filesystem::path exe = nv::ExecutablePath();
  if (exe.empty()) return {};
  return (exe.parent_path() / NVMAN_HELP_FROM_BIN / "nv_man.hlp").lexically_normal();
}

// What a copy that is to write takes before it reads the files: the lock
// (kept while lock lives), and no save in place left interrupted. 0, or the
// exit status after telling why not on the stream errors() gives (asked for
// only then).
int TakeWriteLock(const nv::CommandLine& command, nv::DirectoryFileSystem& files, std::optional<nv::EditLock>& lock,
                  const std::function<std::ostream&()>& errors) {
  lock.emplace(files.DirectoryDescriptor(), files.NameOnDisk(nv::kControlFileName));
  const bool unavailable = lock->GetState() == nv::EditLock::State::Unavailable;
  if (!lock->Held() && !(unavailable && command.noLock)) {
    std::ostream& err = errors();
    err << "nvman: " << lock->Refusal();
    if (unavailable) {
      err << "; without the lock a second copy could work in the directory at the same time "
             "(--no-lock starts all the same)";
    }
    err << "\n";
    return 1;
  }
  // Temporary files of a killed save can be there only where a killed copy
  // left its lock file: they go now, and the saves need not look for them.
  if (lock->Held()) {
    if (!lock->MadeItsFile()) {
      files.RemoveLeftOvers(nv::kControlFileName);
      files.RemoveLeftOvers("NVM.CFG");
    }
    files.LeftOversPossible(false);
  }
  // A lock file removed by hand meanwhile is made anew before the Save.
  files.BeforeSave([&lock] {
    if (lock) lock->Renew();
  });
  // A save in place that was cut short is the sysop's to settle first.
  if (const std::string refusal = nv::InterruptedSaveRefusal(files);
      !refusal.empty() && !command.ignoreInterruptedSave) {
    errors() << refusal;
    return 1;
  }
  return 0;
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

// The text of the file --apply names ("-": standard input), read whole and
// no larger than the files of the data directory may be; 0, or 1 after
// telling why it could not be read.
int ReadApplyFile(const std::string& name, std::string& text) {
  const int fd = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  int reason = fd < 0 ? errno : 0;
  char buffer[65536];
  while (reason == 0) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) reason = errno;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > nv::kMaxFileSize) reason = EFBIG;
  }
  if (fd > STDERR_FILENO) close(fd);
  if (reason == 0) return 0;
  nv::StandardError() << "nvman: " << (name == "-" ? std::string("standard input") : "'" + nv::Printable(name) + "'")
                      << " could not be read (" << std::strerror(reason) << ")\n";
  return 1;
}

// --list, --get, --set, --apply and --check: no terminal; --set and --apply
// take the lock as a session does.
int RunScripting(const nv::CommandLine& command) {
  HoldClosedStandardStreams();
  nv::ScriptRequest request;
  using Action = nv::ScriptRequest::Action;
  request.action = command.check           ? Action::Check
                   : command.get           ? Action::Get
                   : !command.sets.empty() ? Action::Set
                   : command.apply         ? Action::Apply
                                           : Action::List;
  if (command.apply) {
    request.applyName = *command.apply;
    if (const int status = ReadApplyFile(*command.apply, request.applyText)) return status;
  }
  request.json = command.json;
  request.name = command.get.value_or("");
  request.sets = command.sets;
  request.print = command.print;
  // What a terminal on standard output or error is shown as a person reads it.
  request.terminal = TerminalCharset(STDOUT_FILENO, command);
  const std::optional<nv::CharsetChoice> errTerminal = TerminalCharset(STDERR_FILENO, command);
  request.utf8Messages = !errTerminal || errTerminal->charset == nv::Charset::Utf8;
  nv::DirectoryFileSystem files(command.directory);
  std::optional<nv::EditLock> lock;
  const nv::WriteGuard guard = [&](std::ostream& err) {
    // Without QUICKCFG.DAT nothing is saved, and no lock file is made.
    return nv::HasBbsConfig(files) ? TakeWriteLock(command, files, lock, [&err]() -> std::ostream& { return err; }) : 0;
  };
  return nv::RunScript(request, files, nv::StandardOutput(), nv::StandardError(), FullDirectory(command.directory),
                       guard);
}

int Run(int argc, char** argv) {
  // A write beyond a file-size limit fails with EFBIG and is told like any
  // failed write, to the end: the last message too, whose own failure must not
  // end the program by SIGXFSZ or change its status.
  std::signal(SIGXFSZ, SIG_IGN);
  const nv::CommandLine command = nv::ParseCommandLine({argv + (argc > 0 ? 1 : 0), argv + argc});
  if (!command.error.empty()) {
    nv::StandardError() << "nvman: " << command.error << nv::kUsageHint << "\n";
    return 2;
  }
  if (command.help) return PrintText(nv::UsageText());
  if (command.version) return PrintText(nv::VersionText());
  if (const Problem problem = DirectoryProblem(command.directory); problem.status != 0) {
    nv::StandardError() << "nvman: " << problem.text << "\n";
    return problem.status;
  }
  if (const std::string problem = DirectoryWordProblem(command); !problem.empty()) {
    nv::StandardError() << "nvman: " << problem << nv::kUsageHint << "\n";
    return 2;
  }
  if (nv::IsScripting(command)) return RunScripting(command);
  if (command.print) {
    // A dry run: no terminal, no lock, no file written.
    HoldClosedStandardStreams();
    nv::DirectoryFileSystem files(command.directory);
    return nv::PrintDryRun(files, nv::StandardOutput(), nv::StandardError(), FullDirectory(command.directory),
                           TerminalCharset(STDOUT_FILENO, command));
  }
  // Before anything is opened: a closed standard input would otherwise be
  // taken by the first descriptor the program opens, and read as the keyboard.
  if (const std::string problem = nv::StandardStreamProblem(); !problem.empty()) {
    nv::StandardError() << "nvman: " << problem << "; nvman runs in a terminal (--print needs none)\n";
    return 2;
  }
  HoldClosedStandardStreams();  // standard error, which a session may run without
  const char* term = std::getenv("TERM");
  if (const std::string problem = nv::TermProblem(term); !problem.empty()) {
    nv::StandardError() << "nvman: " << problem << "\n";
    return 2;
  }
  nv::DirectoryFileSystem files(command.directory);
  // A directory without QUICKCFG.DAT ends at once with the fatal line and is
  // left as it is: no lock file is made there.
  if (!nv::HasBbsConfig(files)) {
    nv::StandardError() << "\a\a\a" << nv::MissingBbsConfigLine() << "\n"
                        << nv::LookedForBbsConfigLine(FullDirectory(command.directory));
    return 1;
  }

  // Before the terminal is taken over: a second copy in the directory stops
  // here, and so does a copy that cannot lock, unless told to go on, and a
  // directory whose last save in place was cut short.
  std::optional<nv::EditLock> lock;
  if (const int status = TakeWriteLock(command, files, lock, nv::StandardError)) return status;

  nv::TerminalOptions terminalOptions;
  terminalOptions.charset = command.charset;
  terminalOptions.repeat = command.forceRepeat ? nv::RepeatChoice::Always
                           : command.repeat    ? nv::RepeatChoice::Ask
                                               : nv::RepeatChoice::Never;
  terminalOptions.codeset = nv::LocaleCodeset();  // which characters the terminal shows
  nv::RunOptions runOptions;
  runOptions.monochrome = command.monochrome;
  // The installed help file's directory, opened when a page is first wanted.
  std::optional<nv::DirectoryFileSystem> shelf;
  runOptions.help.installed = [&shelf]() -> nv::FileSystem* {
    if (!shelf) {
      const std::filesystem::path installed = InstalledHelpFile();
      if (installed.empty()) return nullptr;
      shelf.emplace(installed.parent_path());
    }
    return shelf->DirectoryDescriptor() >= 0 ? &*shelf : nullptr;
  };
  runOptions.help.builtInFile = nv::BuiltInHelpFile();

  nv::TextScreen screen;
  nv::ProgramResult result;
  int endSignal = 0;
  bool ended = false;
  {
    nv::Terminal terminal(screen, terminalOptions);
    try {
      result = nv::RunProgram(command.dosLine, screen, terminal.GetKeyboard(), files, nullptr, runOptions);
    } catch (const nv::TerminalEnded& e) {
      ended = true;
      // A hang-up, terminate or interrupt, or the end of input: nothing is written.
      endSignal = e.signal;
    } catch (const std::exception& e) {
      result = {1, "", nv::ErrorText(e), ""};
    }
    terminal.Restore();
  }
  // The lock file goes as soon as the session is over, before anything that
  // could end the program otherwise (the signal raised again below).
  lock.reset();
  if (!nv::IsKnownTerm(term)) {
    nv::StandardError() << "nvman: TERM=" << nv::Printable(term)
                        << " is a terminal nvman does not know; the screen was "
                        << "drawn for a plain ANSI one (set TERM to the terminal's name, such as xterm-256color)\n";
  }
  if (endSignal == 0 && ended) {
    nv::StandardError() << "nvman: the terminal's input has ended; nothing was saved\n";
    return 1;
  }
  if (endSignal != 0) {
    // With the terminal given back, end as the signal would have ended us.
    if (endSignal != SIGQUIT) {
      std::signal(endSignal, SIG_DFL);
      std::raise(endSignal);
    }
    return 128 + endSignal;
  }
  if (!result.consoleText.empty()) {
    // The fatal line, then where the file was looked for.
    nv::StandardError() << result.consoleText << nv::LookedForBbsConfigLine(FullDirectory(command.directory));
  }
  if (!result.reportText.empty()) nv::StandardError() << result.reportText;
  if (!result.errorText.empty()) nv::StandardError() << "nvman: " << result.errorText << "\n";
  return result.status;
}

}  // namespace

int main(int argc, char** argv) {
  // What standard error cannot take (a full disk, a file-size limit) goes to
  // the terminal (see StandardError), once the screen has been given back:
  // the last message of a failed run is never lost, and the exit status stays
  // what it is.
  int status = 1;
  // Whatever fails outside the session (which gives the terminal back and
  // says what failed itself) ends with a message, never with an exception
  // left to abort the program.
  try {
    status = Run(argc, argv);
  } catch (const std::exception& e) {
    nv::StandardError() << "nvman: " << nv::ErrorText(e) << "\n";
  }
  return status;
}
