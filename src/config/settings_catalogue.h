// The settings catalogue: one row for each item of the settings menu, with
// everything the program knows about that setting. The settings menu, the
// switch screens, the value editors, the field entry frame and the control
// file's reader and writer all read it, so that a setting is described once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "config/nvm_cfg.h"
#include "config/settings_record.h"

namespace nv {

// What choosing the item opens.
enum class SettingKind {
  NodeAddresses,      // the address display
  Switch,             // a Yes/No switch written as its bare keyword
  ArchiveStatements,  // the archive statements menu
  Path,               // a path edited in the field entry frame
  Number,             // a whole number edited in the field entry frame
};

// What emptying the value does to the field.
enum class WhenEmpty {
  Blank,        // the whole field blank: the line leaves the control file
  KeepKeyword,  // the keyword and its separator kept, the value area blank
};

struct Setting {
  int item;                   // its place in the settings menu, counted from 1
  std::string_view menuText;  // the settings menu's item, 20 characters
  // The control-file keyword in upper case: the reader takes a line whose key
  // begins with it, the writer stamps it over characters 1..k of the field.
  std::string_view keyword;
  TextField SettingsRecord::*field;  // the line in the record, or none
  SettingKind kind;
  int helpPage;
  WhenEmpty whenEmpty = WhenEmpty::Blank;
  std::int32_t max = 0;                             // Number: the largest value
  std::int16_t ownedByMailer = 0;                   // the mailer that holds this setting itself
  std::int16_t SettingsRecord::*state = nullptr;    // Switch: the Yes/No state
  int switchBoxLeft = 0;                            // Switch: left border of its box

  // The setting's name as the menu shows it, without the blanks around it.
  std::string_view Name() const;
  // Path and Number: the width of the value area, characters k+2..n of the field.
  std::size_t ValueWidth() const;
};

// Adding a setting takes:
// - its field in SettingsRecord and in ForEachMember (config/settings_record.h),
//   and for a Yes/No switch its state beside the other states;
// - its row below, in the menu's order (the rows after it move down by one);
// - its line in kWrittenLines (config/control_file.cpp), where the file carries it;
// - its help page in help/nv_man.txt, titled with its name (a new page also
//   raises kHelpPageCount in tools/help_source.h);
// - its line in examples/norva.ctl, which holds every keyword in the writer's order;
// - the golden pictures that show the settings menu, rewritten and reviewed;
// - its case in the tests that go through every switch or every value
//   setting, the row its help page is shown from in the help test, and for a
//   switch one more state in the reader test's dumps.
// Everything else reads the row: the menu, the editors, the reader, the save
// report, blanking and the Yes/No states. A test fails for each of these that
// is forgotten; tests reach a setting by its name, so none moves to another.
namespace catalogue_rows {
using R = SettingsRecord;
using K = SettingKind;
constexpr WhenEmpty kKeep = WhenEmpty::KeepKeyword;
constexpr WhenEmpty kBlank = WhenEmpty::Blank;
// clang-format off
inline constexpr auto kSettings = std::to_array<Setting>({
    {1,  " Node               ", "NODE",         &R::NodeLine,      K::NodeAddresses,     1},
    {2,  " Lock               ", "LOCK",         &R::LockLine,      K::Switch,            2,  kBlank, 0, 0, &R::LockState, 36},
    {3,  " Archive Statements ", "",             nullptr,           K::ArchiveStatements, 0},
    {4,  " ZoneStrip          ", "ZONESTRIP",    &R::ZoneStripLine, K::Switch,            5,  kBlank, 0, 0, &R::ZoneStripState, 34},
    {5,  " PointNet           ", "POINTNET",     &R::PointNet,      K::Number,            7,  kBlank, 32767},
    {6,  " PacketPath         ", "PACKETPATH",   &R::PacketPath,    K::Path,              8},
    {7,  " PacketSize         ", "PACKETSIZE",   &R::PacketSize,    K::Number,            18, kBlank, 999, kBinkley},
    {8,  " Kdp-Path           ", "KDP-PATH",     &R::KdpPath,       K::Path,              9},
    {9,  " UseLog             ", "USELOG",       &R::UseLogLine,    K::Switch,            10, kBlank, 0, 0, &R::UseLogState, 35},
    {10, " LogPath            ", "LOGPATH",      &R::LogPath,       K::Path,              11},
    {11, " DupPath            ", "DUPPATH",      &R::DupPath,       K::Path,              12},
    {12, " MailPath           ", "MAILPATH",     &R::MailPath,      K::Path,              13, kKeep},
    {13, " FilesPath          ", "FILESPATH",    &R::FilesPath,     K::Path,              14, kKeep},
    {14, " ArchivePath        ", "ARCHIVEPATH",  &R::ArchivePath,   K::Path,              15, kKeep},
    {15, " OutboundPath       ", "OUTBOUNDPATH", &R::OutboundPath,  K::Path,              16, kKeep, 0, kFrontDoor},
    {16, " QuickBBSPath       ", "QUICKBBSPATH", &R::QuickBBSPath,  K::Path,              17, kKeep},
});
// clang-format on
}  // namespace catalogue_rows
// Items 1.. in menu order; kSettings[i - 1] is item i.
using catalogue_rows::kSettings;

// The item of the setting the menu calls name (without its blanks). Used where
// a constant is needed, a name that is no setting does not compile.
constexpr int ItemNamed(std::string_view name) {
  for (const Setting& s : kSettings) {
    const std::string_view text = s.menuText.substr(1);
    if (text.starts_with(name) && text.substr(name.size()).find_first_not_of(' ') == std::string_view::npos) {
      return s.item;
    }
  }
  throw "no setting of that name";
}

// The items the code names.
inline constexpr int kNodeItem = ItemNamed("Node");
inline constexpr int kLockItem = ItemNamed("Lock");
inline constexpr int kZoneStripItem = ItemNamed("ZoneStrip");
inline constexpr int kPointNetItem = ItemNamed("PointNet");
inline constexpr int kPacketPathItem = ItemNamed("PacketPath");
inline constexpr int kPacketSizeItem = ItemNamed("PacketSize");
inline constexpr int kKdpPathItem = ItemNamed("Kdp-Path");
inline constexpr int kUseLogItem = ItemNamed("UseLog");
inline constexpr int kLogPathItem = ItemNamed("LogPath");
inline constexpr int kDupPathItem = ItemNamed("DupPath");
inline constexpr int kMailPathItem = ItemNamed("MailPath");
inline constexpr int kFilesPathItem = ItemNamed("FilesPath");
inline constexpr int kArchivePathItem = ItemNamed("ArchivePath");
inline constexpr int kOutboundPathItem = ItemNamed("OutboundPath");
inline constexpr int kQuickBBSPathItem = ItemNamed("QuickBBSPath");

// The row of settings item 1..kSettings.size(); throws std::out_of_range for any other.
const Setting& SettingOfItem(int item);
// The row of the setting the menu calls name; throws std::out_of_range for a
// name that is none.
const Setting& SettingNamed(std::string_view name);
// The row whose line the reader takes under this keyword, or none (the
// keyword lines beside the settings menu's).
const Setting* SettingOfKeyword(std::string_view keyword);

// The keyword lines the record keeps beside the settings menu's and the
// archivers' unpack lines.
struct KeywordLine {
  std::string_view keyword;
  TextField SettingsRecord::*field;
};
inline constexpr std::array<KeywordLine, 2> kOtherKeywordLines = {{
    {"ARCHIVER", &SettingsRecord::Archiver},
    {"BOSSNODE", &SettingsRecord::BossNode},
}};

// The archivers of the archive statements, in the order of ArcCommands 1..7.
struct ArchiverFacts {
  std::string_view listItem;       // the archiver list's item
  std::string_view packCommand;    // the ready-made ARCHIVER command
  std::string_view unpackCommand;  // the ready-made unpack command
  // The keyword of its unpack line as the reader tests it: "ARC " keeps its
  // blank, so that ARCHIVER and ARCHIVEPATH lines are not taken for it.
  std::string_view keyword;
};
// Entry 0 unused, so that the index is the ArcCommands index.
extern const std::array<ArchiverFacts, kArchivers + 1> kArchiverCatalogue;

// True when the mailer looks after the setting itself, so that the program
// leaves it alone (OutboundPath with Front Door, PacketSize with Binkley).
bool BelongsToMailer(const Setting& setting, std::int16_t mailer);

// Each Yes/No state of the record from its switch's line: Yes when the line is set.
void DeriveStates(SettingsRecord& record);

}  // namespace nv
