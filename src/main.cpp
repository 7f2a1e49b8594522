// nvman: the Norva Manager, on a terminal.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "builtin_help.h"
#include "platform/edit_lock.h"
#include "platform/file_system.h"
#include "platform/printable.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "shell/command_line.h"
#include "shell/dry_run.h"
#include "shell/run.h"

#ifndef NVMAN_HELP_FROM_BIN
#define NVMAN_HELP_FROM_BIN "../share/nvman"
#endif

namespace {

// Why the data directory cannot be worked in; empty when it can.
std::string DirectoryProblem(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return "cannot work in '" + dir + "': " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "cannot work in '" + dir + "': it is not a directory";
  return "";
}

// The directory as a reader can find it again.
std::string FullName(const std::string& dir) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::canonical(dir, error);
  return error ? dir : full.string();
}

// The help file installed with the program, found from where the program lies,
// so that a package and an install under any prefix both find theirs.
std::filesystem::path InstalledHelpFile() {
  const std::filesystem::path exe = nv::ExecutablePath();
  if (exe.empty()) return {};
  return (exe.parent_path() / NVMAN_HELP_FROM_BIN / "nv_man.hlp").lexically_normal();
}

}  // namespace

int main(int argc, char** argv) {
  const nv::CommandLine command = nv::ParseCommandLine({argv + (argc > 0 ? 1 : 0), argv + argc});
  if (!command.error.empty()) {
    std::cerr << "nvman: " << command.error << nv::kUsageHint << "\n";
    return 2;
  }
  if (command.help) {
    std::cout << nv::UsageText();
    return 0;
  }
  if (command.version) {
    std::cout << nv::VersionText();
    return 0;
  }
  if (const std::string problem = DirectoryProblem(command.directory); !problem.empty()) {
    std::cerr << "nvman: " << problem << "\n";
    return 2;
  }
  if (command.print) {
    // A dry run: no terminal, no lock, no file written. Standard output beyond
    // a file-size limit fails with EFBIG and is told, as a session's writes are.
    std::signal(SIGXFSZ, SIG_IGN);
    nv::DirectoryFileSystem files(command.directory);
    return nv::PrintDryRun(files, std::cout, std::cerr);
  }
  // Before anything is opened: a closed standard input would otherwise be
  // taken by the first descriptor the program opens, and read as the keyboard.
  if (const std::string problem = nv::StandardStreamProblem(); !problem.empty()) {
    std::cerr << "nvman: " << problem << "; nvman runs in a terminal (--print needs none)\n";
    return 2;
  }

  const char* term = std::getenv("TERM");
  if (const std::string problem = nv::TermProblem(term); !problem.empty()) {
    std::cerr << "nvman: " << problem << "\n";
    return 2;
  }

  // Before the terminal is taken over: a second copy in the directory stops here.
  const nv::EditLock lock(command.directory);
  if (!lock.Held()) {
    std::cerr << "nvman: " << lock.Refusal() << "\n";
    return 1;
  }

  nv::TerminalOptions terminalOptions;
  terminalOptions.charset = command.charset;
  terminalOptions.repeat = command.repeat;
  terminalOptions.codeset = nv::LocaleCodeset();  // which characters the terminal shows
  nv::RunOptions runOptions;
  runOptions.monochrome = command.monochrome;
  runOptions.help.installedFile = InstalledHelpFile();
  runOptions.help.builtInFile = nv::BuiltInHelpFile();

  nv::TextScreen screen;
  nv::DirectoryFileSystem files(command.directory);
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
      result = {1, "", e.what(), ""};
    }
    terminal.Restore();
  }
  if (!nv::IsKnownTerm(term)) {
    std::cerr << "nvman: TERM=" << nv::Printable(term) << " is a terminal nvman does not know; the screen was "
              << "drawn for a plain ANSI one (set TERM to the terminal's name, such as xterm-256color)\n";
  }
  if (endSignal == 0 && ended) {
    std::cerr << "nvman: the terminal's input has ended; nothing was saved\n";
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
    std::cerr << result.consoleText << "nvman: looked for it in " << FullName(command.directory)
              << " (--dir DIR names another directory)\n";
  }
  std::cerr << result.reportText;
  if (!result.errorText.empty()) std::cerr << "nvman: " << result.errorText << "\n";
  return result.status;
}
