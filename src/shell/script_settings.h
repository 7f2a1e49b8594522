// The settings as the command line reads and changes them (--list, --get,
// --set): each by the name its menu shows and by its control-file keyword,
// its value as a Save writes it, and a change made exactly as typing the
// value into the setting's editor would make it, or refused for the rule the
// editor would refuse it by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings_catalogue.h"
#include "config/settings_record.h"

namespace nv {

// How a setting is edited, and so how the command line takes its value.
enum class ScriptKind {
  Node,           // the addresses of QUICKCFG.DAT: shown, never changed here
  Switch,         // Yes or No
  Archiver,       // the ARCHIVER line: an archiver's offered pack command, or one's own
  Packers,        // the packers list
  UnpackCommand,  // an archiver's unpack line (ARC .. ZOO)
  Path,
  Number,
};

struct NamedSetting {
  std::string name;     // as its menu shows it, without the blanks around it
  std::string keyword;  // the control-file keyword, upper case
  ScriptKind kind;
  const Setting* row = nullptr;  // Node, Switch, Path, Number: the settings menu's row
  int archiver = 0;              // UnpackCommand: 1..7
};

// Every setting, in the settings menu's order; the archive statements' in the
// order of their menu: Archiver, the packers list, the seven unpack lines.
const std::vector<NamedSetting>& NamedSettings();
// The setting a name stands for: its menu name or its keyword, in any letter
// case, blanks left out ("packetsize", "Kdp-Path", "QUICKBBSPATH"). None when
// there is no such setting.
const NamedSetting* FindSetting(std::string_view name);
// The names, for the message of a name that is none.
std::string SettingNames();

// A value as a Save writes it: the bytes of its line behind the keyword and
// the separator ("Yes" or "No" for a switch, one text an entry for the
// packers, the addresses for Node). Not present: the line is not written.
struct SavedValue {
  bool present = false;
  bool bare = false;  // a keyword line without a value: present, one empty line
  std::vector<std::string> lines;
};
SavedValue ValueAsSaved(const NamedSetting& setting, const SettingsRecord& record, const NodeAddresses& addresses);

// The mailer that looks after the setting itself while NVM.CFG names it
// (OutboundPath with Front Door, PacketSize with Binkley), as the Configure
// menu names it; none for every other setting.
std::optional<std::string> MailerHolding(const NamedSetting& setting);
// The mailer of NVM.CFG's number as the Configure menu names it; none for a
// number no mailer has.
std::optional<std::string> MailerName(std::int16_t mailer);

// The characters an edit field of the setting takes (Path, Number, Archiver,
// UnpackCommand, Packers), its width, and those characters in words
// ("digits, letters, ':' and '\'").
std::string_view CharactersOf(const NamedSetting& setting);
std::size_t WidthOf(const NamedSetting& setting);
std::string DescribeCharacters(std::string_view characters);

// --set NAME=VALUE, NAME+=VALUE (add a packer), NAME-=VALUE (delete packer VALUE).
enum class SetOp { Assign, Add, Remove };
struct SetArgument {
  std::string name;
  SetOp op = SetOp::Assign;
  std::string value;
};
// Reads one --set argument; none, with why in error, when it has no "=".
std::optional<SetArgument> ParseSetArgument(std::string_view argument, std::string& error);

// Changes the record as typing value into the setting's editor would, with
// the mailer NVM.CFG names. Returns why the editor would refuse it (the
// record then unchanged), or an empty text when the change is made.
std::string ApplySet(SettingsRecord& record, std::int16_t mailer, const NamedSetting& setting, SetOp op,
                     std::string_view value);

// Changes the record to hold a value as --list --json gives it (--apply; its
// lines in UTF-8), by the rules --set NAME=VALUE goes by, but for what a
// value as saved means otherwise than a value typed: the Archiver line is
// taken as written (never as an archiver's name), the packers list whole (no
// entries: none), a bare keyword is put back as it was, and a value that is
// the setting's own already is left alone (so that a setting the mailer
// looks after is refused only when it would change). Returns why it is
// refused, the record then unchanged, or an empty text.
std::string ApplySaved(SettingsRecord& record, std::int16_t mailer, const NamedSetting& setting,
                       const SavedValue& value);

}  // namespace nv
