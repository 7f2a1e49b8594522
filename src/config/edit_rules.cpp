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

TakenText TakeEditedText(const Setting& setting, std::string_view previous, std::string_view edited) {
  using Outcome = TakenText::Outcome;
  std::string text(edited);
  if (!HasNonBlank(text)) {
    // A setting that may be emptied is; the others get their value back.
    // When there is none to give back the setting simply stays empty,
    // rather than holding the operator in the box until something is typed.
    if (setting.whenEmpty == WhenEmpty::Blank || !HasNonBlank(previous)) return {Outcome::Taken, text};
    return {Outcome::GiveBack, {}};
  }
  if (setting.kind == SettingKind::Number) {
    const std::optional<std::int32_t> number = ReadFieldNumber(text, setting.max);
    if (!number) return {Outcome::NumberRefused, {}};
    if (*number == 0) text = CutOrPad("0", text.size());
  }
  return {Outcome::Taken, text};
}

std::optional<std::int32_t> ReadFieldNumber(std::string_view text, std::int32_t max) {
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skipBlanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // Once past max the number can only stay out of range: stop growing it.
  const std::int64_t ceiling = static_cast<std::int64_t>(max) + 1;
  std::int64_t value = 0;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    anyDigit = true;
    if (value < ceiling) value = value * 10 + (c - '0');
  }
  if (negative && anyDigit && value != 0) return std::nullopt;
  if (value > max) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string EditableValue(const Setting& setting, const TextField& field) {
  return CutOrPad(Trim(field.ValueArea(setting.keyword.size())), setting.ValueWidth());
}

void StoreValue(const Setting& setting, TextField& field, std::string_view value) {
  const std::size_t k = setting.keyword.size();
  if (HasNonBlank(value)) {
    field.StoreValueArea(k, value);
  } else if (setting.whenEmpty == WhenEmpty::Blank) {
    field.Clear();
  } else {
    field.StoreValueArea(k, "");
  }
}

void StoreEditedValue(SettingsRecord& record, const Setting& setting, std::string_view value) {
  StoreValue(setting, record.*(setting.field), value);
  if (setting.item == kPointNetItem) {
    if (HasNonBlank(value)) {
      record.BossNode.Assign("BOSSNODE");
    } else {
      record.BossNode.Clear();
    }
  }
}

}  // namespace nv
