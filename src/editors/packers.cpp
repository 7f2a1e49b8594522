#include "editors/packers.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/control_file.h"
#include "config/text_field.h"
#include "fields/edit_box.h"
#include "fields/help.h"
#include "platform/text_screen.h"

namespace nv {
namespace {

constexpr int kPackerWidth = 35;
constexpr int kPackersHelpPage = 4;

constexpr std::string_view kPackerAllowed =
    "0123456789abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ:. -/\\";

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
  const std::string before = mode == EditMode::Add ? std::string(kPackerWidth, ' ') : p.Settings.Packers[picked].Text();
  const EditBox box{CentredFieldColumn(kPackerWidth), kPackerWidth};
  DrawEditBox(p, box);
  std::string work = CutOrPad(before, kPackerWidth);
  for (;;) {
    EditUntilEscOrEnter(p, box, kPackerAllowed, work);
    if (EndsPackersBlock(work)) {
      p.screen.Bell();
      continue;
    }
    if (HasNonBlank(work)) break;
    if (mode == EditMode::Add) return;
    // A line that was blank already (an empty line of the block) cannot be
    // given back any other way: it stays as it was rather than trap the operator.
    if (!HasNonBlank(before)) return;
    work = CutOrPad(before, kPackerWidth);
  }
  SettingsRecord& s = p.Settings;
  if (mode == EditMode::Add) picked = ++s.PackerCount;
  s.Packers[picked].Assign(work);
}

// The lines behind the picked one move up a place; the last one is blanked.
void DeletePacker(SettingsRecord& s, int picked) {
  for (int i = picked; i < s.PackerCount; ++i) std::swap(s.Packers[i], s.Packers[i + 1]);
  s.Packers[s.PackerCount].Clear();
  --s.PackerCount;
}

}  // namespace

Transfer ArchiveStatementsMenu(Program& p) {
  MenuBarKeysOff(p);
  RestoreMainScreen(p, kNorvaItem);
  switch (PickFromHangingList(p, {32, 6, 53, 32}, {" Archiver           ", " Packers/Endpackers ", " Arc Commands       "})) {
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
