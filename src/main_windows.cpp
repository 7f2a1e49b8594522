// nvman: the Norva Manager, on a Windows console. The same shell and floors
// as on POSIX, with the windows/ wing for the console, the files, the lock
// and the process; the steps and messages follow the POSIX program's.
#include <windows.h>
// The files' member, not the system's ReplaceFileW.
#undef ReplaceFile

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "builtin_help.h"
#include "config/control_file.h"
#include "platform/file_system.h"
#include "platform/glyphs.h"
#include "platform/printable.h"
#include "platform/text_screen.h"
#include "shell/command_line.h"
#include "shell/dry_run.h"
#include "shell/run.h"
#include "shell/script.h"
#include "shell/session_files.h"
#include "shell/startup.h"
#include "windows/console.h"
#include "windows/directory_files.h"
#include "windows/edit_lock.h"
#include "windows/process.h"
#include "windows/wide_text.h"

#ifndef NVMAN_HELP_FROM_BIN
#define NVMAN_HELP_FROM_BIN "."
#endif

namespace {

// The exit status of a program that Ctrl-C, Ctrl-Break or a closed window
// ended, as the system gives it to one ended by them.
constexpr int kEndedByControl = static_cast<int>(0xC000013Au);

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(nv::Widen(utf8)); }

// The data directory in full, for the line that tells where QUICKCFG.DAT
// was looked for; as given where it cannot be resolved.
std::filesystem::path FullDirectory(const std::string& dir) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::canonical(PathOf(dir), error);
  return error ? PathOf(dir) : full;
}

// The DOS words stay what they were (M alone: monochrome); a word that names
// a directory was meant for --dir.
std::string DirectoryWordProblem(const nv::CommandLine& command) {
  for (const std::string& word : command.dosWords) {
    if (nv::IsMonochromeCommandLine(word)) continue;
    if (nv::IsDirectory(PathOf(word))) {
      return "'" + nv::Printable(word) + "' is a directory, but the words after the options are the DOS command " +
             "line (M: monochrome); --dir " + nv::Printable(word) + " works in it";
    }
  }
  return "";
}

int PrintText(const std::string& text) {
  if (const unsigned long err = nv::WriteStandardOutput(text)) {
    std::cerr << "nvman: write error: " << nv::SystemErrorText(err) << "\n";
    return 1;
  }
  return 0;
}

// The help file of the release lies beside nvman.exe.
std::filesystem::path InstalledHelpFile() {
  const std::filesystem::path exe = nv::ExecutablePath();
  if (exe.empty()) return {};
  return (exe.parent_path() / NVMAN_HELP_FROM_BIN / "nv_man.hlp").lexically_normal();
}

// The lock, taken before the files are read; 0, or the exit status after
// telling why not.
int TakeWriteLock(const nv::CommandLine& command, nv::WindowsFileSystem& files,
                  std::optional<nv::WindowsEditLock>& lock, std::ostream& err) {
  lock.emplace(files.Directory());
  const bool unavailable = lock->GetState() == nv::WindowsEditLock::State::Unavailable;
  if (!lock->Held() && !(unavailable && command.noLock)) {
    err << "nvman: " << lock->Refusal();
    if (unavailable) {
      err << "; without the lock a second copy could work in the directory at the same time "
             "(--no-lock starts all the same)";
    }
    err << "\n";
    return 1;
  }
  if (const std::string refusal = nv::InterruptedSaveRefusal(files);
      !refusal.empty() && !command.ignoreInterruptedSave) {
    err << refusal;
    return 1;
  }
  return 0;
}

// The charset a console on standard output (or error) shows the bytes in:
// --charset where given, else the console's code page (UTF-8, CP437, or
// plain ASCII for the others); none when the stream is no console.
std::optional<nv::CharsetChoice> ConsoleCharset(bool output, const nv::CommandLine& command) {
  const std::optional<unsigned> page = nv::ConsoleOutputCodePage(output);
  if (!page) return std::nullopt;
  if (command.charset) return nv::CharsetChoice{*command.charset, nv::Codeset::Ascii};
  if (*page == 65001) return nv::CharsetChoice{nv::Charset::Utf8, nv::Codeset::Ascii};
  if (*page == 437) return nv::CharsetChoice{nv::Charset::Cp437, nv::Codeset::Ascii};
  return nv::CharsetChoice{nv::Charset::Ascii, nv::Codeset::Ascii};
}

// The text of the file --apply names ("-": standard input), no larger than
// the files of the data directory may be; 0, or 1 after telling why not.
int ReadApplyFile(const std::string& name, std::string& text) {
  const unsigned long error =
      nv::ReadWhole(name == "-" ? std::filesystem::path() : PathOf(name), text, nv::kMaxFileSize);
  if (error == 0) return 0;
  std::cerr << "nvman: " << (name == "-" ? std::string("standard input") : "'" + nv::Printable(name) + "'")
            << " could not be read (" << nv::SystemErrorText(error) << ")\n";
  return 1;
}

// --list, --get, --set, --apply and --check: no console; --set and --apply
// take the lock as a session does.
int RunScripting(const nv::CommandLine& command) {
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
  // What a console on standard output or error is shown as a person reads it.
  request.terminal = ConsoleCharset(true, command);
  const std::optional<nv::CharsetChoice> errConsole = ConsoleCharset(false, command);
  request.utf8Messages = !errConsole || errConsole->charset == nv::Charset::Utf8;
  nv::WindowsFileSystem files(PathOf(command.directory));
  std::optional<nv::WindowsEditLock> lock;
  const nv::WriteGuard guard = [&](std::ostream& err) {
    return nv::HasBbsConfig(files) ? TakeWriteLock(command, files, lock, err) : 0;
  };
  return nv::RunScript(request, files, std::cout, std::cerr, FullDirectory(command.directory), guard);
}

int Run() {
  // Bytes as they are, as on POSIX: no CR put before each LF.
  nv::BinaryStandardStreams();
  const nv::CommandLine command = nv::ParseCommandLine(nv::CommandLineArguments());
  if (!command.error.empty()) {
    std::cerr << "nvman: " << command.error << nv::kUsageHint << "\n";
    return 2;
  }
  if (command.help) return PrintText(nv::UsageText());
  if (command.version) return PrintText(nv::VersionText());
  if (const std::string problem = nv::DirectoryProblem(PathOf(command.directory)); !problem.empty()) {
    std::cerr << "nvman: cannot work in '" << nv::Printable(command.directory) << "': " << problem << "\n";
    return 2;
  }
  if (const std::string problem = DirectoryWordProblem(command); !problem.empty()) {
    std::cerr << "nvman: " << problem << nv::kUsageHint << "\n";
    return 2;
  }
  if (nv::IsScripting(command)) return RunScripting(command);
  if (command.print) {
    nv::WindowsFileSystem files(PathOf(command.directory));
    return nv::PrintDryRun(files, std::cout, std::cerr, FullDirectory(command.directory),
                           ConsoleCharset(true, command));
  }
  if (const std::string problem = nv::ConsoleStreamProblem(); !problem.empty()) {
    std::cerr << "nvman: " << problem << "; nvman runs in a console (--print needs none)\n";
    return 2;
  }
  nv::WindowsFileSystem files(PathOf(command.directory));
  if (!nv::HasBbsConfig(files)) {
    std::cerr << "\a\a\a" << nv::MissingBbsConfigLine() << "\n"
              << nv::LookedForBbsConfigLine(FullDirectory(command.directory));
    return 1;
  }
  std::optional<nv::WindowsEditLock> lock;
  if (const int status = TakeWriteLock(command, files, lock, std::cerr)) return status;

  nv::RunOptions runOptions;
  runOptions.monochrome = command.monochrome;
  std::optional<nv::WindowsFileSystem> shelf;
  runOptions.help.installed = [&shelf]() -> nv::FileSystem* {
    if (!shelf) {
      const std::filesystem::path installed = InstalledHelpFile();
      if (installed.empty() || !nv::IsDirectory(installed.parent_path())) return nullptr;
      shelf.emplace(installed.parent_path());
    }
    return &*shelf;
  };
  runOptions.help.builtInFile = nv::BuiltInHelpFile();

  nv::TextScreen screen;
  nv::ProgramResult result;
  std::optional<nv::ConsoleEnded> ended;
  {
    nv::Console console(screen);
    try {
      result = nv::RunProgram(command.dosLine, screen, console.GetKeyboard(), files, nullptr, runOptions);
    } catch (const nv::ConsoleEnded& e) {
      // Ctrl-C, Ctrl-Break, a closed window, or the input lost: nothing is written.
      ended = e;
    } catch (const std::exception& e) {
      result = {1, "", nv::ErrorText(e), ""};
    }
    console.Restore();
  }
  if (ended) {
    if (ended->event == nv::ConsoleEnded::kInputEnded) {
      std::cerr << "nvman: the console's input has ended; nothing was saved\n";
      return 1;
    }
    return kEndedByControl;
  }
  if (!result.consoleText.empty()) {
    std::cerr << result.consoleText << nv::LookedForBbsConfigLine(FullDirectory(command.directory));
  }
  std::cerr << result.reportText;
  if (!result.errorText.empty()) std::cerr << "nvman: " << result.errorText << "\n";
  return result.status;
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const std::exception& e) {
    std::cerr << "nvman: " << nv::ErrorText(e) << "\n";
    return 1;
  }
}
