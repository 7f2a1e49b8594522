// How screens hand control on: a screen returns the next screen to the
// dispatch loop instead of calling it, so a session of any length runs in
// constant stack.
#pragma once

namespace nv {

enum class ScreenId {
  MainMenu,           // MainMenuLoop
  Configure,          // ConfigureScreen
  Settings,           // SettingsMenu
  SaveQuit,           // SaveQuitDialog
  NodeAddresses,      // ShowNodeAddresses
  Switch,             // YesNoSwitch for a settings item of the Switch kind
  ValueEditor,        // SettingValueEditor for a settings item of the Path or Number kind
  ArchiveStatements,  // ArchiveStatementsMenu
  Packers,            // PackersMenu
  ArchiverSelection,  // the ARCHIVER line
  ArcCommandEditor,   // the seven unpack lines
  SaveAndEnd,         // the program ending after Save: the dispatch loop saves
  ProgramEnd,         // the program ending after Quit
};

struct Transfer {
  ScreenId to = ScreenId::MainMenu;
  int item = 0;  // the settings item, for the screens that serve several
  bool operator==(const Transfer&) const = default;
};

}  // namespace nv
