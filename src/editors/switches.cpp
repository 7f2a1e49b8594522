#include "editors/switches.h"

#include <array>
#include <string>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "fields/help.h"

namespace nv {
namespace {

// One switch screen: the state it flips, the texts of its two items, the box
// hanging from row 2 and the help page shown from row 6.
struct SwitchScreen {
  int settingsItem;
  std::int16_t SettingsRecord::*state;
  const char* noText;   // item 1 while the state is 1
  const char* yesText;  // item 1 while the state is 2
  const char* helpText;
  HangingList box;  // left, bottom, right, PickMenu column, count
  int helpPage;
};

constexpr int kHelpTop = 6;

const std::array<SwitchScreen, 3> kSwitches = {{
    {2, &SettingsRecord::LockState, " Lock -  No ", " Lock - Yes ", " Help       ", {36, 5, 49, 36, 2}, 2},
    {4, &SettingsRecord::ZoneStripState, " ZoneStrip -  No ", " ZoneStrip - Yes ", " Help            ",
     {34, 5, 52, 34, 2}, 5},
    {9, &SettingsRecord::UseLogState, " UseLog -  No ", " UseLog - Yes ", " Help         ", {35, 5, 50, 35, 2}, 10},
}};

const SwitchScreen* FindSwitch(int item) {
  for (const SwitchScreen& s : kSwitches) {
    if (s.settingsItem == item) return &s;
  }
  return nullptr;
}

}  // namespace

Transfer YesNoSwitch(Program& p, int item) {
  const SwitchScreen* sw = FindSwitch(item);
  if (!sw) return {ScreenId::Settings};
  std::int16_t& state = p.Settings.*(sw->state);
  for (;;) {
    RestoreMainScreen(p, kNorvaItem);
    p.MenuItems[1] = state == kYes ? sw->yesText : sw->noText;
    p.MenuItems[2] = sw->helpText;
    switch (PickFromHangingList(p, sw->box)) {
      case 0: return {ScreenId::Settings};
      case 1: state = static_cast<std::int16_t>(3 - state); break;
      default:
        ShowHelp(p, sw->helpPage, kHelpTop);
        WaitForKey(p);
        break;
    }
  }
}

}  // namespace nv
