#include "config/edit_rules.h"

#include <utility>

#include "config/control_file.h"
#include "config/text_field.h"

namespace nv {

std::string_view TypedCharacters(const Setting& setting) {
  return setting.kind == SettingKind::Number ? kNumberCharacters : kPathCharacters;
}

// ---- the archive statements ----

std::size_t OwnCommandWidth(ArchiveCommand which) { return which == ArchiveCommand::Pack ? 15 : 20; }

TextField& CommandLineOf(SettingsRecord& record, ArchiveCommand which, int archiver) {
  return which == ArchiveCommand::Pack ? record.Archiver : record.ArcCommands.at(static_cast<std::size_t>(archiver));
}

const TextField& CommandLineOf(const SettingsRecord& record, ArchiveCommand which, int archiver) {
  return CommandLineOf(const_cast<SettingsRecord&>(record), which, archiver);
}

// The ARCHIVER line's keyword in mixed case; an unpack line's in upper case.
std::string CommandPrefix(ArchiveCommand which, int archiver) {
  if (which == ArchiveCommand::Pack) return "Archiver ";
  return std::string(TrimRight(kArchiverCatalogue.at(static_cast<std::size_t>(archiver)).keyword)) + " ";
}

std::string_view OfferedCommand(ArchiveCommand which, int archiver) {
  const ArchiverFacts& facts = kArchiverCatalogue.at(static_cast<std::size_t>(archiver));
  return which == ArchiveCommand::Pack ? facts.packCommand : facts.unpackCommand;
}

void TakeOfferedCommand(SettingsRecord& record, ArchiveCommand which, int archiver) {
  // The offered item begins with its blank, which becomes the separator.
  CommandLineOf(record, which, archiver)
      .Assign(std::string(TrimRight(CommandPrefix(which, archiver))) + std::string(OfferedCommand(which, archiver)));
}

std::string OwnCommandText(const SettingsRecord& record, ArchiveCommand which, int archiver) {
  const TextField& line = CommandLineOf(record, which, archiver);
  const std::size_t prefix = CommandPrefix(which, archiver).size();
  return CutOrPad(line.IsSet() ? line.Text().substr(prefix) : "", OwnCommandWidth(which));
}

void StoreOwnCommand(SettingsRecord& record, ArchiveCommand which, int archiver, std::string_view command) {
  TextField& line = CommandLineOf(record, which, archiver);
  if (HasNonBlank(command)) {
    line.Assign(CommandPrefix(which, archiver) + CutOrPad(command, OwnCommandWidth(which)));
  } else {
    line.Clear();
  }
}

// ---- the packers list ----

PackerText TakePackerText(bool adding, std::string_view before, std::string_view text) {
  if (EndsPackersBlock(text)) return PackerText::Refused;
  if (HasNonBlank(text)) return PackerText::Taken;
  if (adding) return PackerText::Nothing;
  // An entry that was blank already (an empty line of the block) cannot be
  // given back any other way: it stays as it was rather than trap the operator.
  return HasNonBlank(before) ? PackerText::GiveBack : PackerText::Nothing;
}

void AddPacker(SettingsRecord& record, std::string_view text) {
  record.Packers.at(static_cast<std::size_t>(++record.PackerCount)).Assign(text);
}

void DeletePacker(SettingsRecord& record, int entry) {
  for (int i = entry; i < record.PackerCount; ++i) std::swap(record.Packers[i], record.Packers[i + 1]);
  record.Packers[record.PackerCount].Clear();
  --record.PackerCount;
}

}  // namespace nv
