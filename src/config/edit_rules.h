// What the editors let the operator type and what they make of it, as data
// and plain functions on the settings record: the characters each edit field
// takes, the widths of the archive commands and the packers, the lines the
// archiver editors write and the packers list's changes. The screens and the
// command line's --set both go by these, so that a rule is written once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings_catalogue.h"
#include "config/settings_record.h"

namespace nv {

// ---- the characters an edit field takes ----

// Paths: digits, letters of both cases, colon and backslash (no full stop,
// hyphen or underscore: Norva's paths are DOS ones).
inline constexpr std::string_view kPathCharacters =
    "0123456789abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ:\\";
// PointNet and PacketSize.
inline constexpr std::string_view kNumberCharacters = "0123456789";
// The own pack and unpack commands: digits, letters, blank, minus, slash, backslash.
inline constexpr std::string_view kCommandCharacters =
    "0123456789abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ -/\\";
// A packer line: digits, letters, colon, full stop, blank, minus, slash, backslash.
inline constexpr std::string_view kPackerCharacters =
    "0123456789abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ:. -/\\";

// The characters the field entry frame takes for a Path or Number setting.
std::string_view TypedCharacters(const Setting& setting);

// ---- the archive statements ----

// The items of the archive statements menu.
inline constexpr std::array<std::string_view, 3> kArchiveStatementsItems = {
    " Archiver           ", " Packers/Endpackers ", " Arc Commands       "};

// The two lines an archiver is chosen for: the ARCHIVER line (the pack
// command) and the archiver's own unpack line.
enum class ArchiveCommand { Pack, Unpack };

// How many characters of a command the own entry box holds.
std::size_t OwnCommandWidth(ArchiveCommand which);
// The line of archiver 1..7 in the record: Archiver, or ArcCommands entry.
TextField& CommandLineOf(SettingsRecord& record, ArchiveCommand which, int archiver);
const TextField& CommandLineOf(const SettingsRecord& record, ArchiveCommand which, int archiver);
// What stands in front of the command on that line: "Archiver " or the
// unpack keyword and a blank ("ZIP ").
std::string CommandPrefix(ArchiveCommand which, int archiver);
// The command the archiver's menu offers ready-made, as the menu shows it
// (16 characters, a blank first).
std::string_view OfferedCommand(ArchiveCommand which, int archiver);
// Takes the offered command.
void TakeOfferedCommand(SettingsRecord& record, ArchiveCommand which, int archiver);
// The text the own entry box opens with: the command as the line holds it,
// cut or padded to the box, or blanks when the line is not set.
std::string OwnCommandText(const SettingsRecord& record, ArchiveCommand which, int archiver);
// Stores a command typed in the own entry box; a blank one removes the line.
void StoreOwnCommand(SettingsRecord& record, ArchiveCommand which, int archiver, std::string_view command);

// ---- the packers list ----

inline constexpr std::size_t kPackerWidth = 35;

// What the packer edit box makes of the text it was left with.
enum class PackerText {
  Taken,     // stored: added, or put over the entry edited
  Nothing,   // nothing changes: a blank text added, or a blank entry left blank
  GiveBack,  // a blank text for an entry that held one: the old text comes back, editing goes on
  Refused,   // a text the control file would read as the end of the block: the bell, editing goes on
};
// adding: Add (true) or Edit (false); before: the entry edited (Edit).
PackerText TakePackerText(bool adding, std::string_view before, std::string_view text);
// Add: the text as a new last entry. The caller makes sure that the list has room.
void AddPacker(SettingsRecord& record, std::string_view text);
// Delete: the entries behind entry 1..PackerCount move up a place; the last one is blanked.
void DeletePacker(SettingsRecord& record, int entry);

// ---- a path or a number, as its field entry frame takes it ----

// What the field entry frame makes of the edit text when Esc or Enter ends the edit.
struct TakenText {
  enum class Outcome {
    Taken,          // the text is the setting's value now
    GiveBack,       // empty where the setting may not be: the previous value comes back, editing goes on
    NumberRefused,  // a number out of range: the edit box starts again with the previous value
  };
  Outcome outcome;
  std::string text;  // Taken: the value as taken ("0" and blanks for a zero)
};
// previous: the value the dialogue holds; edited: the edit text, as wide.
TakenText TakeEditedText(const Setting& setting, std::string_view previous, std::string_view edited);

// The edit text read as a whole number: the digits in order, blanks anywhere
// skipped, a leading minus sign taken, reading stopped at any other character
// (no digit reads as 0). Nothing when the number lies outside 0..max; a digit
// string of any length is simply out of range.
std::optional<std::int32_t> ReadFieldNumber(std::string_view text, std::int32_t max);

// The value the path and number editors hand to the field entry frame: the
// setting's value area without the blanks around it, padded to the value
// width.
std::string EditableValue(const Setting& setting, const TextField& field);
// Stores a value taken in the field entry frame: a blank value blanks the
// field or keeps only its keyword, as the setting's emptiness rule says.
void StoreValue(const Setting& setting, TextField& field, std::string_view value);
// StoreValue on the setting's field of the record; a point net comes with its
// BOSSNODE line, which goes when the point net is emptied.
void StoreEditedValue(SettingsRecord& record, const Setting& setting, std::string_view value);

}  // namespace nv
