// nvman: the Norva Manager, on a terminal.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/edit_lock.h"
#include "platform/file_system.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "shell/dry_run.h"
#include "shell/run.h"

namespace {

void PrintUsage() {
  std::cout << "Usage: nvman [--cp437 | --utf8] [M]\n"
               "\n"
               "Norva Manager " NVMAN_VERSION ": edits the Norva echomail processor's control file\n"
               "norva.ctl in the current directory, beside QUICKCFG.DAT, NVM.CFG and nv_man.hlp.\n"
               "\n"
               "  M          monochrome colours\n"
               "  --cp437    send the screen as CP437 bytes instead of UTF-8\n"
               "  --utf8     send UTF-8 even where TERM names a CP437 terminal\n"
               "  --print    write what Save would write to standard output; change no file\n"
               "  --help     this text\n"
               "  --version  the version\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  nv::TerminalOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      PrintUsage();
      return 0;
    }
    if (arg == "--version") {
      std::cout << "nvman (Norva Manager) " NVMAN_VERSION "\n";
      return 0;
    }
    if (arg == "--print") {
      nv::DirectoryFileSystem files(".");
      return nv::PrintDryRun(files, std::cout, std::cerr);
    }
    if (arg == "--cp437" || arg == "--utf8") {
      options.charset = arg == "--cp437" ? nv::Charset::Cp437 : nv::Charset::Utf8;
      continue;
    }
    // The rest stands for the DOS command line: the arguments joined by blanks.
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += arg;
  }

  // Before the terminal is taken over: a second copy in the directory stops here.
  const nv::EditLock lock(".");
  if (!lock.Held()) {
    std::cerr << "nvman: " << lock.Refusal() << "\n";
    return 1;
  }

  nv::TextScreen screen;
  nv::DirectoryFileSystem files(".");
  nv::ProgramResult result;
  int endSignal = 0;
  bool ended = false;
  {
    nv::Terminal terminal(screen, options);
    try {
      result = nv::RunProgram(commandLine, screen, terminal.GetKeyboard(), files);
    } catch (const nv::TerminalEnded& e) {
      ended = true;
      // A hang-up, terminate or interrupt, or the end of input: nothing is written.
      endSignal = e.signal;
    } catch (const std::exception& e) {
      result = {1, "", e.what(), ""};
    }
    terminal.Restore();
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
  std::fwrite(result.consoleText.data(), 1, result.consoleText.size(), stdout);
  std::fflush(stdout);
  std::cerr << result.reportText;
  if (!result.errorText.empty()) std::cerr << "nvman: " << result.errorText << "\n";
  return result.status;
}
