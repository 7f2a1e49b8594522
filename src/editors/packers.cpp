#include "editors/packers.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/control_file.h"
#include "config/edit_rules.h"
#include "config/text_field.h"
#include "fields/edit_box.h"
#include "fields/help.h"
#include "platform/text_screen.h"

namespace nv {
namespace {

constexpr int kPackersHelpPage = 4;

const std::vector<std::string> kPackersMenu = {" View Packers   ", " Add Packers    ", " Delete Packers ",
                                               " Edit Packers   ", " Help           "};

enum PackersItem { kView = 1, kAdd, kDelete, kEdit, kHelp };
enum class EditMode { Add, Edit };

// The packer lines themselves as a list; 0 when there is none to pick or on Esc.
int PackerPickList(Program& p) {
  const int count = p.Settings.PackerCount;
  if (count <= 0) return 0;
  RestoreMainScreen(p, kNorvaItem);
  std::vector<std::string> items;
  for (int i = 1; i <= count; ++i) items.push_back(p.Settings.Packers[i].Text());
  return PickFromHangingList(p, {22, count + 3, 60, 23}, items);
}

// Edits a new line (Add) or the picked one (Edit) and stores it. A blank text
// adds nothing; when editing, it brings the old line back and editing goes on.
// A line that the control file cannot hold as a packer is refused with the
// bell, and editing goes on with the text as typed.
void PackerEditBox(Program& p, EditMode mode, int picked) {
  const bool adding = mode == EditMode::Add;
  const std::string before = adding ? std::string(kPackerWidth, ' ') : p.Settings.Packers[picked].Text();
  const EditBox box{CentredFieldColumn(static_cast<int>(kPackerWidth)), static_cast<int>(kPackerWidth)};
  DrawEditBox(p, box);
  std::string work = CutOrPad(before, kPackerWidth);
  for (;;) {
    EditUntilEscOrEnter(p, box, kPackerCharacters, work);
    switch (TakePackerText(adding, before, work)) {
      case PackerText::Taken:
        if (adding) {
          AddPacker(p.Settings, work);
        } else {
          p.Settings.Packers[picked].Assign(work);
        }
        return;
      case PackerText::Nothing: return;
      case PackerText::GiveBack: work = CutOrPad(before, kPackerWidth); break;
      case PackerText::Refused: p.screen.Bell(); break;
    }
  }
}

}  // namespace

Transfer ArchiveStatementsMenu(Program& p) {
  MenuBarKeysOff(p);
  RestoreMainScreen(p, kNorvaItem);
  const std::vector<std::string> items(kArchiveStatementsItems.begin(), kArchiveStatementsItems.end());
  switch (PickFromHangingList(p, {32, 6, 53, 32}, items)) {
    case 1: return {ScreenId::ArchiverSelection};
    case 2: return {ScreenId::Packers};
    case 3: return {ScreenId::ArcCommandEditor};
    default: return {ScreenId::Settings};
  }
}

Transfer PackersMenu(Program& p) {
  for (;;) {
    RestoreMainScreen(p, kNorvaItem);
    switch (PickFromHangingList(p, {34, 8, 51, 34}, kPackersMenu)) {
      case 0: return {ScreenId::ArchiveStatements};
      case kView: PackerPickList(p); break;
      case kAdd:
        if (p.Settings.PackerCount < kMaxPackers) PackerEditBox(p, EditMode::Add, 0);
        break;
      case kDelete:
        if (const int picked = PackerPickList(p)) DeletePacker(p.Settings, picked);
        break;
      case kEdit:
        if (const int picked = PackerPickList(p)) PackerEditBox(p, EditMode::Edit, picked);
        break;
      case kHelp:
        ShowHelpAndWait(p, kPackersHelpPage, 3);
        break;
      default: break;
    }
  }
}

}  // namespace nv
