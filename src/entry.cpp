// The program's flow, the same on every system (entry.h).
#include "entry.h"

#include <exception>
#include <string>

#include "builtin_help.h"
#include "config/control_file.h"
#include "platform/printable.h"
#include "shell/dry_run.h"
#include "shell/run.h"
#include "shell/script.h"
#include "shell/session_files.h"
#include "shell/startup.h"

namespace nv {
namespace {

// The DOS words stay what they were (M alone: monochrome; any other words:
// colour), but a word that names a directory was meant for --dir: the program
// would otherwise edit the files of the current directory. M itself is the
// DOS switch, whatever the current directory holds.
std::string DirectoryWordProblem(System& system, const CommandLine& command) {
  for (const std::string& word : command.dosWords) {
    if (IsMonochromeCommandLine(word)) continue;
    if (system.IsDirectory(word)) {
      return "'" + Printable(word) + "' is a directory, but the words after the options are the DOS command " +
             "line (M: monochrome); --dir " + Printable(word) + " works in it";
    }
  }
  return "";
}

// --help and --version: the text to standard output, or status 1 and the
// reason when it cannot be written there (a full disk, a closed stream).
int PrintText(System& system, const std::string& text) {
  if (const std::optional<std::string> reason = system.WriteOutput(text)) {
    system.Errors() << "nvman: write error: " << *reason << "\n";
    return 1;
  }
  return 0;
}

// What a copy that is to write takes before it reads the files: the lock
// (kept until the system's Unlock), and no save in place left interrupted. 0,
// or the exit status after telling why not on the output errors() gives
// (asked for only then).
int TakeWriteLock(System& system, const CommandLine& command, FileSystem& files,
                  const std::function<TextOut&()>& errors) {
  system.Lock();
  const bool unavailable = system.LockUnavailable();
  if (!system.LockHeld() && !(unavailable && command.noLock)) {
    TextOut& err = errors();
    err << "nvman: " << system.LockRefusal();
    if (unavailable) {
      err << "; without the lock a second copy could work in the directory at the same time "
             "(--no-lock starts all the same)";
    }
    err << "\n";
    return 1;
  }
  system.Locked();
  // A save in place that was cut short is the sysop's to settle first.
  if (const std::string refusal = InterruptedSaveRefusal(files); !refusal.empty() && !command.ignoreInterruptedSave) {
    errors() << refusal;
    return 1;
  }
  return 0;
}

// The text of the file --apply names ("-": standard input); 0, or 1 after
// telling why it could not be read.
int ReadApplyFile(System& system, const std::string& name, std::string& text) {
  const std::optional<std::string> reason = system.ReadFile(name, text);
  if (!reason) return 0;
  system.Errors() << "nvman: " << (name == "-" ? std::string("standard input") : "'" + Printable(name) + "'")
                  << " could not be read (" << *reason << ")\n";
  return 1;
}

// --list, --get, --set, --apply and --check: no terminal; --set and --apply
// take the lock as a session does.
int RunScripting(System& system, const CommandLine& command) {
  system.HoldClosedStandardStreams();
  ScriptRequest request;
  using Action = ScriptRequest::Action;
  request.action = command.check           ? Action::Check
                   : command.get           ? Action::Get
                   : !command.sets.empty() ? Action::Set
                   : command.apply         ? Action::Apply
                                           : Action::List;
  if (command.apply) {
    request.applyName = *command.apply;
    if (const int status = ReadApplyFile(system, *command.apply, request.applyText)) return status;
  }
  request.json = command.json;
  request.name = command.get.value_or("");
  request.sets = command.sets;
  request.print = command.print;
  // What a terminal on standard output or error is shown as a person reads it.
  request.terminal = system.StreamCharset(true, command);
  const std::optional<CharsetChoice> errTerminal = system.StreamCharset(false, command);
  request.utf8Messages = !errTerminal || errTerminal->charset == Charset::Utf8;
  FileSystem& files = system.OpenFiles(command.directory);
  const WriteGuard guard = [&](TextOut& err) {
    // Without QUICKCFG.DAT nothing is saved, and no lock file is made.
    return HasBbsConfig(files) ? TakeWriteLock(system, command, files, [&err]() -> TextOut& { return err; }) : 0;
  };
  return RunScript(request, files, system.Output(), system.Errors(), system.FullDirectory(command.directory),
                   guard);
}

int Run(System& system) {
  system.Prepare();
  const CommandLine command = ParseCommandLine(system.Arguments());
  if (!command.error.empty()) {
    system.Errors() << "nvman: " << command.error << kUsageHint << "\n";
    return 2;
  }
  if (command.help) return PrintText(system, UsageText());
  if (command.version) return PrintText(system, VersionText());
  if (const System::Problem problem = system.DirectoryProblem(command.directory); problem.status != 0) {
    system.Errors() << "nvman: " << problem.text << "\n";
    return problem.status;
  }
  if (const std::string problem = DirectoryWordProblem(system, command); !problem.empty()) {
    system.Errors() << "nvman: " << problem << kUsageHint << "\n";
    return 2;
  }
  if (IsScripting(command)) return RunScripting(system, command);
  if (command.print) {
    // A dry run: no terminal, no lock, no file written.
    system.HoldClosedStandardStreams();
    FileSystem& files = system.OpenFiles(command.directory);
    return PrintDryRun(files, system.Output(), system.Errors(), system.FullDirectory(command.directory),
                       system.StreamCharset(true, command));
  }
  // Before anything is opened: a closed standard input would otherwise be
  // taken by the first file the program opens, and read as the keyboard.
  if (const std::string problem = system.StreamProblem(); !problem.empty()) {
    system.Errors() << "nvman: " << problem << "; nvman runs in a " << system.Device() << " (--print needs none)\n";
    return 2;
  }
  if (const std::string problem = system.SessionProblem(); !problem.empty()) {
    system.Errors() << "nvman: " << problem << "\n";
    return 2;
  }
  FileSystem& files = system.OpenFiles(command.directory);
  // A directory without QUICKCFG.DAT ends at once with the fatal line and is
  // left as it is: no lock file is made there.
  if (!HasBbsConfig(files)) {
    system.Errors() << "\a\a\a" << MissingBbsConfigLine() << "\n"
                    << LookedForBbsConfigLine(system.FullDirectory(command.directory));
    return 1;
  }

  // Before the terminal is taken over: a second copy in the directory stops
  // here, and so does a copy that cannot lock, unless told to go on, and a
  // directory whose last save in place was cut short.
  if (const int status = TakeWriteLock(system, command, files, [&system]() -> TextOut& { return system.Errors(); })) {
    return status;
  }

  RunOptions runOptions;
  runOptions.monochrome = command.monochrome;
  runOptions.help.installed = [&system] { return system.HelpShelf(); };
  runOptions.help.builtInFile = BuiltInHelpFile();

  TextScreen screen;
  ProgramResult result;
  const System::Ending ending = system.Session(command, screen, [&](Keyboard& keyboard) {
    try {
      result = RunProgram(command.dosLine, screen, keyboard, files, nullptr, runOptions);
    } catch (const std::exception& e) {
      result = {1, "", ErrorText(e), ""};
    }
  });
  // The lock file goes as soon as the session is over, before anything that
  // could end the program otherwise (a signal raised again, say).
  system.Unlock();
  if (const std::string warning = system.SessionWarning(); !warning.empty()) system.Errors() << warning;
  if (ending.inputEnded) {
    system.Errors() << "nvman: the " << system.Device() << "'s input has ended; nothing was saved\n";
    return 1;
  }
  if (ending.ended) return system.EndedStatus();
  if (!result.consoleText.empty()) {
    // The fatal line, then where the file was looked for.
    system.Errors() << result.consoleText << LookedForBbsConfigLine(system.FullDirectory(command.directory));
  }
  if (!result.reportText.empty()) system.Errors() << result.reportText;
  if (!result.errorText.empty()) system.Errors() << "nvman: " << result.errorText << "\n";
  return result.status;
}

}  // namespace

int RunNvman(System& system) {
  // Whatever fails outside the session (which gives the terminal back and
  // says what failed itself) ends with a message, never with an exception
  // left to abort the program.
  int status = 1;
  try {
    status = Run(system);
  } catch (const std::exception& e) {
    system.Errors() << "nvman: " << ErrorText(e) << "\n";
  }
  return status;
}

}  // namespace nv
