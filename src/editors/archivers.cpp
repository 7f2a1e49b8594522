#include "editors/archivers.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/edit_rules.h"
#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "fields/edit_box.h"
#include "fields/help.h"

namespace nv {
namespace {

constexpr int kArchiverHelpItemNumber = 8;

// The two editors differ only in the line they write, its help page and
// where the own entry box stands.
struct CommandEditor {
  ArchiveCommand which;
  int helpPage;
  int ownEntryColumn;
};

const CommandEditor kPackEditor{ArchiveCommand::Pack, 3, 36};
const CommandEditor kUnpackEditor{ArchiveCommand::Unpack, 6, 34};

// The ArchiverList: 1..7 an archiver, 8 Help, 0 Esc.
int ArchiverList(Program& p) {
  RestoreMainScreen(p, kNorvaItem);
  std::vector<std::string> items;
  for (int i = 1; i <= kArchivers; ++i) items.emplace_back(kArchiverCatalogue[i].listItem);
  items.emplace_back(" Help  ");
  return PickFromHangingList(p, {39, 11, 47, 39}, items);
}

// The command menu of one archiver: 1 the ready-made command, 2 own entry, 0 Esc.
int CommandMenu(Program& p, std::string_view readyMade) {
  RestoreMainScreen(p, kNorvaItem);
  return PickFromHangingList(p, {35, 5, 52, 35}, {std::string(readyMade), " Enter your own "});
}

// The commands of one archiver until Esc or a ready-made command. An own
// entry left blank removes the line.
void EditCommand(Program& p, const CommandEditor& editor, int chosen) {
  const EditBox box{editor.ownEntryColumn, static_cast<int>(OwnCommandWidth(editor.which))};
  for (;;) {
    switch (CommandMenu(p, OfferedCommand(editor.which, chosen))) {
      case 1: TakeOfferedCommand(p.Settings, editor.which, chosen); return;
      case 2: {
        std::string command = OwnCommandText(p.Settings, editor.which, chosen);
        DrawEditBox(p, box);
        EditUntilEscOrEnter(p, box, kCommandCharacters, command);
        StoreOwnCommand(p.Settings, editor.which, chosen, command);
        break;  // the same archiver's menu again
      }
      default: return;
    }
  }
}

Transfer RunCommandEditor(Program& p, const CommandEditor& editor) {
  for (;;) {
    const int chosen = ArchiverList(p);
    if (chosen == 0) return {ScreenId::ArchiveStatements};
    if (chosen == kArchiverHelpItemNumber) {
      ShowHelpAndWait(p, editor.helpPage, 3);
    } else {
      EditCommand(p, editor, chosen);
    }
  }
}

}  // namespace

Transfer ArchiverSelection(Program& p) { return RunCommandEditor(p, kPackEditor); }

Transfer ArcCommandEditor(Program& p) { return RunCommandEditor(p, kUnpackEditor); }

}  // namespace nv
