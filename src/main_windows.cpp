// nvman: the Norva Manager, on a Windows console: the program's flow
// (entry.h) on the windows/ wing, for the console, the files, the lock and
// the process.
#include <windows.h>
// The files' member, not the system's ReplaceFileW.
#undef ReplaceFile

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "config/control_file.h"
#include "entry.h"
#include "platform/glyphs.h"
#include "platform/printable.h"
#include "shell/command_line.h"
#include "windows/console.h"
#include "windows/directory_files.h"
#include "windows/edit_lock.h"
#include "windows/process.h"
#include "windows/standard_streams.h"
#include "windows/wide_text.h"

#ifndef NVMAN_HELP_FROM_BIN
#define NVMAN_HELP_FROM_BIN "."
#endif

namespace {

// The exit status of a program that Ctrl-C, Ctrl-Break or a closed window
// ended, as the system gives it to one ended by them.
constexpr int kEndedByControl = static_cast<int>(0xC000013Au);

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(nv::Widen(utf8)); }

// The help file of the release lies beside nvman.exe.
std::filesystem::path InstalledHelpFile() {
  const std::filesystem::path exe = nv::ExecutablePath();
  if (exe.empty()) return {};
  return (exe.parent_path() / NVMAN_HELP_FROM_BIN / "nv_man.hlp").lexically_normal();
}

// The Windows side of the program: the console, the directory's files, the
// lock and the process.
class WindowsSystem final : public nv::System {
 public:
  const char* Device() const override { return "console"; }
  // Bytes as they are, as on POSIX: no CR put before each LF.
  void Prepare() override { nv::BinaryStandardStreams(); }
  std::vector<std::string> Arguments() override { return nv::CommandLineArguments(); }
  nv::TextOut& Output() override { return nv::StandardOutput(); }
  nv::TextOut& Errors() override { return nv::StandardError(); }
  std::optional<std::string> WriteOutput(const std::string& text) override {
    if (const unsigned long err = nv::WriteStandardOutput(text)) return nv::SystemErrorText(err);
    return std::nullopt;
  }
  Problem DirectoryProblem(const std::string& dir) override {
    if (const std::string problem = nv::DirectoryProblem(PathOf(dir)); !problem.empty()) {
      return {"cannot work in '" + nv::Printable(dir) + "': " + problem, 2};
    }
    return {};
  }
  bool IsDirectory(const std::string& name) override { return nv::IsDirectory(PathOf(name)); }
  std::filesystem::path FullDirectory(const std::string& dir) override {
    std::error_code error;
    std::filesystem::path full = std::filesystem::canonical(PathOf(dir), error);
    return error ? PathOf(dir) : full;
  }
  // A closed standard stream takes no number a file opened after would get.
  void HoldClosedStandardStreams() override {}
  std::optional<std::string> ReadFile(const std::string& name, std::string& text) override {
    const unsigned long error =
        nv::ReadWhole(name == "-" ? std::filesystem::path() : PathOf(name), text, nv::kMaxFileSize);
    if (error == 0) return std::nullopt;
    return nv::SystemErrorText(error);
  }
  // --charset where given, else the console's code page (UTF-8, CP437, or
  // plain ASCII for the others).
  std::optional<nv::CharsetChoice> StreamCharset(bool output, const nv::CommandLine& command) override {
    const std::optional<unsigned> page = nv::ConsoleOutputCodePage(output);
    if (!page) return std::nullopt;
    if (command.charset) return nv::CharsetChoice{*command.charset, nv::Codeset::Ascii};
    if (*page == 65001) return nv::CharsetChoice{nv::Charset::Utf8, nv::Codeset::Ascii};
    if (*page == 437) return nv::CharsetChoice{nv::Charset::Cp437, nv::Codeset::Ascii};
    return nv::CharsetChoice{nv::Charset::Ascii, nv::Codeset::Ascii};
  }

  nv::FileSystem& OpenFiles(const std::string& dir) override { return files_.emplace(PathOf(dir)); }
  void Lock() override { lock_.emplace(files_->Directory()); }
  bool LockHeld() override { return lock_->Held(); }
  bool LockUnavailable() override { return lock_->GetState() == nv::WindowsEditLock::State::Unavailable; }
  std::string LockRefusal() override { return lock_->Refusal(); }
  void Locked() override {}
  void Unlock() override { lock_.reset(); }

  std::string StreamProblem() override { return nv::ConsoleStreamProblem(); }
  std::string SessionProblem() override { return ""; }
  nv::FileSystem* HelpShelf() override {
    if (!shelf_) {
      const std::filesystem::path installed = InstalledHelpFile();
      if (installed.empty() || !nv::IsDirectory(installed.parent_path())) return nullptr;
      shelf_.emplace(installed.parent_path());
    }
    return &*shelf_;
  }
  Ending Session(const nv::CommandLine&, nv::TextScreen& screen,
                 const std::function<void(nv::Keyboard&)>& run) override {
    Ending ending;
    nv::Console console(screen);
    try {
      run(console.GetKeyboard());
    } catch (const nv::ConsoleEnded& e) {
      // Ctrl-C, Ctrl-Break, a closed window, or the input lost: nothing is written.
      ending.ended = true;
      ending.inputEnded = e.event == nv::ConsoleEnded::kInputEnded;
    }
    console.Restore();
    return ending;
  }
  std::string SessionWarning() override { return ""; }
  int EndedStatus() override { return kEndedByControl; }

 private:
  std::optional<nv::WindowsFileSystem> files_;
  std::optional<nv::WindowsEditLock> lock_;
  // The installed help file's directory.
  std::optional<nv::WindowsFileSystem> shelf_;
};

}  // namespace

int main() {
  WindowsSystem system;
  return nv::RunNvman(system);
}
