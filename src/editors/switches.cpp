/*
 * Runs the Yes/No screen of one switch, going between its menu and its help until Esc.
 */
#include "editors/switches.h"

#include <string>
#include <vector>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "fields/help.h"

namespace nv {
namespace {

constexpr int kHelpTop = 6;

bool IsSwitch(int item) {
  return item >= 1 && item <= static_cast<int>(kSettings.size()) &&
         SettingOfItem(item).kind == SettingKind::Switch;
}

}  // namespace

Transfer YesNoSwitch(Program& p, int item) {
  // Rows of other kinds have a null state pointer, which must not be applied to the record below.
  if (!IsSwitch(item)) return {ScreenId::Settings};
  const Setting& setting = SettingOfItem(item);
  // A reference into the record: a flip takes effect at once, and Esc does not undo it.
  std::int16_t& state = p.Settings.*(setting.state);
  // Item 1 shows the state and flips it; its box fits its text.
  const std::string name = std::string(1, ' ').append(setting.Name());
  const std::string noText = name + " -  No ";
  const std::string yesText = name + " - Yes ";
  const int left = setting.switchBoxLeft;
  // Both texts are equally long, so the box fits either: Lock's has 12 characters, which puts the
  // borders at 36 and 49.
  const HangingList box{left, 5, left + static_cast<int>(noText.size()) + 1, left};
  for (;;) {
    RestoreMainScreen(p, kNorvaItem);
    const std::vector<std::string> items = {state == kYes ? yesText : noText, CutOrPad(" Help", noText.size())};
    switch (PickFromHangingList(p, box, items)) {
      case 0: return {ScreenId::Settings};
      // Swaps kNo (1) and kYes (2), and relies on those two values.
      case 1: state = static_cast<std::int16_t>(3 - state); break;
      default: ShowHelpAndWait(p, setting.helpPage, kHelpTop); break;
    }
  }
}

}  // namespace nv
