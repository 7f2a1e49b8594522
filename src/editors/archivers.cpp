#include "editors/archivers.h"

#include <array>
#include <string>
#include <string_view>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/text_field.h"
#include "fields/edit_box.h"
#include "fields/help.h"

namespace nv {
namespace {

struct ArchiverRow {
  std::string_view listItem;
  std::string_view packItem;
  std::string_view unpackItem;
  std::string_view unpackKeyword;  // the keyword of its ArcCommands line and one blank
};

// Indexed by ChosenArchiver, in the order of ArcCommands; entry 0 unused.
constexpr std::array<ArchiverRow, kArchivers + 1> kArchiverRows = {{
    {"", "", "", ""},
    {" Arc   ", " Pak m -C       ", " Pak e /WA      ", "ARC "},
    {" Arj   ", " Arj m jm       ", " Arj e          ", "ARJ "},
    {" Lharc ", " Lha m          ", " Lha E /M       ", "LHARC "},
    {" Pak   ", " Pak m          ", " Pak e /WA      ", "PAK "},
    {" Pkpak ", " Pkpak -OCT -M  ", " Pkunpak /R     ", "PKPAK "},
    {" Zip   ", " Pkzip /mex     ", " Pkunzip /ON    ", "ZIP "},
    {" Zoo   ", " Zoo mh         ", " Zoo EO         ", "ZOO "},
}};

constexpr std::string_view kArchiverHelpItem = " Help  ";
constexpr int kArchiverHelpItemNumber = 8;
constexpr std::string_view kOwnEntryItem = " Enter your own ";

constexpr std::string_view kCommandAllowed =
    "0123456789abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ -/\\";

// The ARCHIVER line as this editor writes it: the keyword in mixed case.
constexpr std::string_view kArchiverKeyword = "Archiver";
constexpr std::size_t kArchiverValueStart = 9;  // characters 10 to 24
constexpr int kPackWidth = 15;
constexpr int kUnpackWidth = 20;
constexpr EditBox kPackBox{36, kPackWidth};
constexpr EditBox kUnpackBox{34, kUnpackWidth};

constexpr int kArchiverHelpPage = 3;
constexpr int kArcCommandsHelpPage = 6;

// The ArchiverList: 1..7 an archiver, 8 Help, 0 Esc.
int ArchiverList(Program& p) {
  RestoreMainScreen(p, kNorvaItem);
  for (int i = 1; i <= kArchivers; ++i) p.MenuItems[i] = kArchiverRows[i].listItem;
  p.MenuItems[kArchiverHelpItemNumber] = kArchiverHelpItem;
  return PickFromHangingList(p, {39, 11, 47, 39, kArchiverHelpItemNumber});
}

// The command menu of one archiver: 1 the ready-made command, 2 own entry, 0 Esc.
int CommandMenu(Program& p, std::string_view readyMade) {
  RestoreMainScreen(p, kNorvaItem);
  p.MenuItems[1] = readyMade;
  p.MenuItems[2] = kOwnEntryItem;
  return PickFromHangingList(p, {35, 5, 52, 35, 2});
}

// Edits EntryBuffer in the OwnEntryBox; true when it then holds a command.
bool OwnEntryBox(Program& p, const EditBox& box) {
  DrawEditBox(p, box);
  p.EntryBuffer = CutOrPad(p.EntryBuffer, static_cast<std::size_t>(box.width));
  EditUntilEscOrEnter(p, box, kCommandAllowed, p.EntryBuffer);
  return HasNonBlank(p.EntryBuffer);
}

void HelpPage(Program& p, int page) {
  ShowHelp(p, page, 3);
  WaitForKey(p);
}

// The pack commands of one archiver until Esc or a ready-made command.
void PackCommandMenu(Program& p, int chosen) {
  TextField& archiver = p.Settings.Archiver;
  for (;;) {
    switch (CommandMenu(p, kArchiverRows[chosen].packItem)) {
      case 1:
        archiver.Assign(std::string(kArchiverKeyword) + std::string(kArchiverRows[chosen].packItem));
        return;
      case 2:
        p.EntryBuffer = archiver.IsSet() ? archiver.Text().substr(kArchiverValueStart, kPackWidth)
                                         : std::string(kPackWidth, ' ');
        if (OwnEntryBox(p, kPackBox)) {
          archiver.Assign(std::string(kArchiverKeyword) + ' ' + p.EntryBuffer);
        } else {
          archiver.Clear();
        }
        break;  // the same archiver's menu again
      default: return;
    }
  }
}

// The unpack commands of one archiver until Esc or a ready-made command.
void UnpackCommandMenu(Program& p, int chosen) {
  const ArchiverRow& row = kArchiverRows[chosen];
  TextField& entry = p.Settings.ArcCommands[chosen];
  const std::string keyword(row.unpackKeyword);
  for (;;) {
    switch (CommandMenu(p, row.unpackItem)) {
      case 1:
        entry.Assign(std::string(TrimRight(keyword)) + std::string(row.unpackItem));
        return;
      case 2:
        p.EntryBuffer = entry.IsSet() ? CutOrPad(entry.Text().substr(keyword.size()), kUnpackWidth)
                                      : std::string(kUnpackWidth, ' ');
        if (OwnEntryBox(p, kUnpackBox)) {
          entry.Assign(keyword + p.EntryBuffer);
        } else {
          entry.Clear();
        }
        break;
      default: return;
    }
  }
}

}  // namespace

Transfer ArchiverSelection(Program& p) {
  for (;;) {
    const int chosen = ArchiverList(p);
    if (chosen == 0) return {ScreenId::ArchiveStatements};
    if (chosen == kArchiverHelpItemNumber) {
      HelpPage(p, kArchiverHelpPage);
    } else {
      PackCommandMenu(p, chosen);
    }
  }
}

Transfer ArcCommandEditor(Program& p) {
  for (;;) {
    const int chosen = ArchiverList(p);
    if (chosen == 0) return {ScreenId::ArchiveStatements};
    if (chosen == kArchiverHelpItemNumber) {
      HelpPage(p, kArcCommandsHelpPage);
    } else {
      UnpackCommandMenu(p, chosen);
    }
  }
}

}  // namespace nv
