#include "shell/screens.h"

#include <array>
#include <cctype>

#include "config/control_file.h"
#include "config/save_report.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "screen/box.h"
#include "screen/pick_menu.h"
#include "shell/main_screen.h"
#include "shell/nvm_cfg.h"
#include "shell/program.h"

namespace nv {
namespace {

const std::array<std::string, 17> kSettingsItems = {
    "",
    " Node               ", " Lock               ", " Archive Statements ", " ZoneStrip          ",
    " PointNet           ", " PacketPath         ", " PacketSize         ", " Kdp-Path           ",
    " UseLog             ", " LogPath            ", " DupPath            ", " MailPath           ",
    " FilesPath          ", " ArchivePath        ", " OutboundPath       ", " QuickBBSPath       ",
};

constexpr int kLockItem = 2, kArchiveItem = 3, kZoneStripItem = 4, kUseLogItem = 9, kOutboundItem = 15;

Transfer OpenSettingsItem(int item) {
  switch (item) {
    case 1: return {ScreenId::NodeAddresses};
    case kLockItem:
    case kZoneStripItem:
    case kUseLogItem: return {ScreenId::Switch, item};
    case kArchiveItem: return {ScreenId::ArchiveStatements};
    default: return {ScreenId::ValueEditor, item};
  }
}

}  // namespace

const std::string& SettingsMenuItem(int item) { return kSettingsItems.at(item); }

int PickFromHangingList(Program& p, const HangingList& list) {
  p.SetColourScheme();
  const ColourScheme& c = p.Colours;
  DrawBox(p.screen, 2, list.left, list.bottom, list.right, 2, c.BoxAttr, c.ShadowAttr, 0);
  DrawJunction(p, 2, list.left);
  DrawJunction(p, 2, list.right);
  return PickMenu(p.screen, p.keyboard, list.count, &p.MenuItems[1], 2, list.listColumn, c.ListTextAttr,
                  c.ListFirstCharAttr, c.ListBarAttr, 0);
}

Transfer MainMenuLoop(Program& p) {
  MenuBarKeysOn(p);
  for (;;) {
    // Left, Right, Home and End never arrive here: their traps move the bar.
    const int code = p.keyboard.ReadKey();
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
  p.MenuItems[1] = " Front Door  ";
  p.MenuItems[2] = " Binkley     ";
  p.MenuItems[3] = " D'Bridge    ";
  const int choice = PickFromHangingList(p, {18, 6, 32, 18, 3});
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
    const int count = 16;
    for (int i = 1; i <= count; ++i) p.MenuItems[i] = kSettingsItems[i];
    const int choice = PickFromHangingList(p, {32, count + 3, 53, 32, count});
    if (choice == 0) {
      RestoreMainScreen(p, kNorvaItem);
      p.MenuBarItem = kNorvaItem;
      return {ScreenId::MainMenu};
    }
    // With Front Door the outbound path belongs to the mailer: the menu shows again.
    if (choice == kOutboundItem && p.MailerChoice == kFrontDoor) continue;
    return OpenSettingsItem(choice);
  }
}

Transfer SaveQuitDialog(Program& p) {
  MenuBarKeysOff(p);
  RestoreMainScreen(p, kExitItem);
  p.MenuItems[1] = " Save ";
  p.MenuItems[2] = " Quit ";
  const int choice = PickFromHangingList(p, {59, 5, 66, 59, 2});
  if (choice == 0) {
    RestoreMainScreen(p, kExitItem);
    p.MenuBarItem = kExitItem;
    return {ScreenId::MainMenu};
  }
  if (choice == 1) p.SaveReportText = SaveReport(p.ControlFileAsRead, WriteControlFile(p.files, p.Settings));
  return {ScreenId::ProgramEnd};
}

}  // namespace nv
