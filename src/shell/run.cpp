#include "shell/run.h"

#include <new>
#include <optional>

#include "app/main_screen.h"
#include "app/program.h"
#include "config/control_file.h"
#include "editors/archivers.h"
#include "editors/node_screen.h"
#include "editors/packers.h"
#include "editors/switches.h"
#include "editors/value_editor.h"
#include "platform/file_system.h"
#include "platform/printable.h"
#include "platform/text_screen.h"
#include "shell/screens.h"
#include "shell/session_files.h"
#include "shell/startup.h"

namespace nv {
namespace {

// The program ending of Save and Quit: a blank screen in 15 on 0, cursor home.
void EndProgram(Program& p) {
  p.screen.SetForeground(15);
  p.screen.ClearScreen();
}

// The menu bar's key handlers refer to the program; they must not outlive it.
class TrapGuard {
 public:
  explicit TrapGuard(Program& p) : p_(p) {}
  ~TrapGuard() { ForgetMenuBarKeys(p_); }
  TrapGuard(const TrapGuard&) = delete;
  TrapGuard& operator=(const TrapGuard&) = delete;

 private:
  Program& p_;
};

}  // namespace

// Adding a screen takes:
// - its ScreenId (app/transfer.h);
// - its function in the floor it belongs to (editors/ for an editing screen),
//   which draws it, runs its keys and returns the Transfer to the next screen;
// - its case here;
// - a Transfer to it from the screen that opens it (a settings item of a new
//   kind: OpenSettingsItem in shell/screens.cpp);
// - its golden picture (tests/shell/golden_screens_test.cpp), reached by the
//   names of the items that lead to it.
Transfer Dispatch(Program& p, const Transfer& t) {
  switch (t.to) {
    case ScreenId::MainMenu: return MainMenuLoop(p);
    case ScreenId::Configure: return ConfigureScreen(p);
    case ScreenId::Settings: return SettingsMenu(p);
    case ScreenId::SaveQuit: return SaveQuitDialog(p);
    case ScreenId::NodeAddresses: return ShowNodeAddresses(p);
    case ScreenId::Switch: return YesNoSwitch(p, t.item);
    case ScreenId::ValueEditor: return SettingValueEditor(p, t.item);
    case ScreenId::ArchiveStatements: return ArchiveStatementsMenu(p);
    case ScreenId::Packers: return PackersMenu(p);
    case ScreenId::ArchiverSelection: return ArchiverSelection(p);
    case ScreenId::ArcCommandEditor: return ArcCommandEditor(p);
    case ScreenId::SaveAndEnd:
    case ScreenId::ProgramEnd: return t;
  }
  return {ScreenId::ProgramEnd};
}

ProgramResult RunProgram(std::string_view commandLine, TextScreen& screen, Keyboard& keyboard,
                         FileSystem& files, RunObserver* observer, const RunOptions& options) {
  Program p(screen, keyboard, files);
  p.Help = options.help;
  TrapGuard traps(p);
  if (observer) observer->ProgramCreated(p);
  // Between the start and the Save, a file error keeps the edits in a rescue
  // file; one of the start has nothing to keep, one of the Save keeps its own.
  bool editing = false;
  try {
    const std::optional<ControlFileOrigin> asRead = StartUp(p, commandLine);
    if (!asRead) return {1, "\a\a\a" + MissingBbsConfigLine() + "\n", "", ""};
    editing = true;
    if (options.monochrome) p.MonoMode = 1;
    StartMainScreen(p);
    Transfer t{ScreenId::MainMenu};
    while (t.to != ScreenId::ProgramEnd && t.to != ScreenId::SaveAndEnd) {
      if (observer) observer->ScreenEntered(p, t);
      t = Dispatch(p, t);
    }
    // What the Save left out and how it went, for standard error.
    std::string report;
    editing = false;
    if (t.to == ScreenId::SaveAndEnd) report = SaveSettings(p.files, p.Settings, *asRead);
    EndProgram(p);
    return {0, "", "", report};
  } catch (const FileError& e) {
    return {1, "", e.what() + (editing ? KeepSettingsForRescue(p.files, p.Settings) : std::string()), ""};
  } catch (const std::bad_alloc& e) {
    return {1, "", ErrorText(e), ""};
  }
}

}  // namespace nv
