/*
 * Runs the menu bar and the three lists that hang from it, one screen per call: each function
 * waits for a choice and returns a Transfer naming the next screen, which the dispatch loop then
 * runs. The main menu turns the bar's key traps on, and the other screens turn them off before
 * they draw. MenuBarItem carries the bar's place from one screen to the next.
 */
#include "shell/screens.h"

#include <cctype>
#include <string>
#include <vector>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/nvm_cfg.h"
#include "config/settings_catalogue.h"
#include "platform/keyboard.h"
#include "platform/keys.h"

namespace nv {
namespace {

// Switch and ValueEditor each serve several settings, so the item number travels with them; a path
// and a number share the value editor.
Transfer OpenSettingsItem(const Setting& setting) {
  switch (setting.kind) {
    case SettingKind::NodeAddresses: return {ScreenId::NodeAddresses};
    case SettingKind::Switch: return {ScreenId::Switch, setting.item};
    case SettingKind::ArchiveStatements: return {ScreenId::ArchiveStatements};
    case SettingKind::Path:
    case SettingKind::Number: break;
  }
  return {ScreenId::ValueEditor, setting.item};
}

// The order must be that of the item numbers, since the place picked goes to SettingOfItem.
std::vector<std::string> SettingsMenuItems() {
  std::vector<std::string> items;
  for (const Setting& s : kSettings) items.emplace_back(s.menuText);
  return items;
}

}  // namespace

Transfer MainMenuLoop(Program& p) {
  MenuBarKeysOn(p);
  for (;;) {
    // Left, Right, Home and End never arrive here: their traps move the bar.
    const int code = p.keyboard.ReadKey();
    // toupper is defined only for byte values and EOF, so codes outside 1 to 255 pass unchanged;
    // 'c' (99) becomes 'C' (67).
    const int upper = code > 0 && code < 256 ? std::toupper(code) : code;
    switch (upper) {
      case key::Esc: return {ScreenId::SaveQuit};
      case 'C': p.MenuBarItem = kConfigureItem; return {ScreenId::Configure};
      case 'N': p.MenuBarItem = kNorvaItem; return {ScreenId::Settings};
      case 'E': p.MenuBarItem = kExitItem; return {ScreenId::SaveQuit};
      case key::Enter:
        if (p.MenuBarItem == kExitItem) return {ScreenId::SaveQuit};
        if (p.MenuBarItem == kNorvaItem) return {ScreenId::Settings};
        return {ScreenId::Configure};
      default: break;  // every other key is ignored
    }
  }
}

Transfer ConfigureScreen(Program& p) {
  MenuBarKeysOff(p);
  RestoreMainScreen(p, kConfigureItem);
  const std::vector<std::string> mailers(kMailerItems.begin(), kMailerItems.end());
  const int choice = PickFromHangingList(p, {18, 6, 32, 18}, mailers);
  // 0 leaves the mailer as it was. Otherwise the place in the list is the mailer's number, 2 for
  // kBinkley, and it is written at once, so a later Quit does not undo it.
  if (choice != 0) {
    p.MailerChoice = static_cast<std::int16_t>(choice);
    WriteMailerChoice(p.files, p.MailerChoice);
  }
  RestoreMainScreen(p, kConfigureItem);
  return {ScreenId::MainMenu};
}

Transfer SettingsMenu(Program& p) {
  for (;;) {
    MenuBarKeysOff(p);
    RestoreMainScreen(p, kNorvaItem);
    const int count = static_cast<int>(kSettings.size());
    const int choice = PickFromHangingList(p, {32, count + 3, 53, 32}, SettingsMenuItems());
    if (choice == 0) {
      RestoreMainScreen(p, kNorvaItem);
      p.MenuBarItem = kNorvaItem;
      return {ScreenId::MainMenu};
    }
    // A setting the mailer looks after opens nothing: the menu shows again.
    const Setting& setting = SettingOfItem(choice);
    if (BelongsToMailer(setting, p.MailerChoice)) continue;
    return OpenSettingsItem(setting);
  }
}

Transfer SaveQuitDialog(Program& p) {
  MenuBarKeysOff(p);
  RestoreMainScreen(p, kExitItem);
  const int choice = PickFromHangingList(p, {59, 5, 66, 59}, {" Save ", " Quit "});
  if (choice == 0) {
    RestoreMainScreen(p, kExitItem);
    p.MenuBarItem = kExitItem;
    return {ScreenId::MainMenu};
  }
  // Both end the dispatch loop, but only SaveAndEnd makes RunProgram save the settings.
  return {choice == 1 ? ScreenId::SaveAndEnd : ScreenId::ProgramEnd};
}

}  // namespace nv
