// The settings catalogue: one row for each item of the settings menu, with
// everything the program knows about that setting. The settings menu, the
// switch screens, the value editors, the field entry frame and the control
// file's reader and writer all read it, so that a setting is described once.
#pragma once

#include <array>
#include <cstdint>
#include <span>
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

// The items of the settings menu.
enum SettingsItem : int {
  kNodeItem = 1, kLockItem, kArchiveStatementsItem, kZoneStripItem, kPointNetItem, kPacketPathItem,
  kPacketSizeItem, kKdpPathItem, kUseLogItem, kLogPathItem, kDupPathItem, kMailPathItem, kFilesPathItem,
  kArchivePathItem, kOutboundPathItem, kQuickBBSPathItem,
};

struct Setting {
  int item;                   // 1..16 in the settings menu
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

// Items 1..16 in menu order; kSettings[i - 1] is item i.
extern const std::array<Setting, 16> kSettings;

// The row of settings item 1..16; throws std::out_of_range for any other.
const Setting& SettingOfItem(int item);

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

}  // namespace nv
