#include "editors/archivers.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "fields/edit_box.h"
#include "fields/help.h"

namespace nv {
namespace {

constexpr int kArchiverHelpItemNumber = 8;

constexpr std::string_view kCommandAllowed =
    "0123456789abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ -/\\";

// The two editors differ only in the line they write and how it is shown.
struct CommandEditor {
  int helpPage;
  EditBox ownEntryBox;
  // The line of the chosen archiver in the record.
  TextField& (*line)(SettingsRecord&, int chosen);
  // What stands in front of the command on that line.
  std::string (*prefix)(int chosen);
  // The archiver's ready-made command, as its menu shows it.
  std::string_view (*readyMade)(int chosen);
};

// The ARCHIVER line, its keyword in mixed case: "Archiver" and the pack command.
const CommandEditor kPackEditor{
    3, {36, 15}, [](SettingsRecord& r, int) -> TextField& { return r.Archiver; },
    [](int) { return std::string("Archiver "); },
    [](int chosen) { return kArchiverCatalogue[chosen].packCommand; }};

// The archiver's unpack line: its keyword and the unpack command.
const CommandEditor kUnpackEditor{
    6, {34, 20}, [](SettingsRecord& r, int chosen) -> TextField& { return r.ArcCommands[chosen]; },
    [](int chosen) { return std::string(TrimRight(kArchiverCatalogue[chosen].keyword)) + " "; },
    [](int chosen) { return kArchiverCatalogue[chosen].unpackCommand; }};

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
  TextField& line = editor.line(p.Settings, chosen);
  const std::string prefix = editor.prefix(chosen);
  const EditBox& box = editor.ownEntryBox;
  for (;;) {
    switch (CommandMenu(p, editor.readyMade(chosen))) {
      case 1:
        line.Assign(std::string(TrimRight(prefix)) + std::string(editor.readyMade(chosen)));
        return;
      case 2: {
        std::string command = CutOrPad(line.IsSet() ? line.Text().substr(prefix.size()) : "",
                                       static_cast<std::size_t>(box.width));
        DrawEditBox(p, box);
        EditUntilEscOrEnter(p, box, kCommandAllowed, command);
        if (HasNonBlank(command)) {
          line.Assign(prefix + command);
        } else {
          line.Clear();
        }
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
