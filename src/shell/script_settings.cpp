#include "shell/script_settings.h"

#include <algorithm>
#include <cstddef>

#include "config/control_file.h"
#include "config/edit_rules.h"
#include "config/nvm_cfg.h"
#include "config/text_field.h"
#include "platform/cp437.h"

namespace nv {
namespace {

// ---- the names ----

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A name as it is compared: blanks left out, letters in upper case.
std::string Folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c != ' ') out += Upper(c);
  }
  return out;
}

// The ARCHIVER line's keyword, as the reader takes it.
std::string ArchiverKeyword() {
  for (const KeywordLine& line : kOtherKeywordLines) {
    if (line.field == &SettingsRecord::Archiver) return std::string(line.keyword);
  }
  return {};
}

// How the command line takes a setting of the settings menu that is edited
// on its own (not the archive statements, a menu of several).
ScriptKind KindOf(SettingKind kind) {
  switch (kind) {
    case SettingKind::NodeAddresses: return ScriptKind::Node;
    case SettingKind::Switch: return ScriptKind::Switch;
    case SettingKind::Number: return ScriptKind::Number;
    case SettingKind::Path:
    case SettingKind::ArchiveStatements: break;
  }
  return ScriptKind::Path;
}

std::vector<NamedSetting> BuildNamedSettings() {
  std::vector<NamedSetting> out;
  for (const Setting& s : kSettings) {
    if (s.kind != SettingKind::ArchiveStatements) {
      out.push_back({std::string(s.Name()), std::string(s.keyword), KindOf(s.kind), &s});
      continue;
    }
    // The archive statements' settings, in the order of their menu.
    out.push_back({std::string(Trim(kArchiveStatementsItems[0])), ArchiverKeyword(), ScriptKind::Archiver});
    out.push_back({std::string(Trim(kArchiveStatementsItems[1])), std::string(kPackersKeyword), ScriptKind::Packers});
    for (int i = 1; i <= kArchivers; ++i) {
      out.push_back({std::string(Trim(kArchiverCatalogue[i].listItem)),
                     std::string(TrimRight(kArchiverCatalogue[i].keyword)), ScriptKind::UnpackCommand, nullptr, i});
    }
  }
  return out;
}

// ---- a value typed, as its editor takes it ----

// A typed text quoted for a message, as it was typed: whoever writes the
// message out makes it printable.
std::string Quoted(std::string_view text) {
  std::string out(1, '\'');
  out += text;
  return out + '\'';
}

// Why a typed text is refused by a field of these characters and this width;
// empty when the field takes it. A character beyond ASCII is named whole, as
// it was typed (UTF-8), not by its first byte.
std::string TypingRefusal(std::string_view text, std::string_view characters, std::size_t width) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (characters.find(text[i]) == std::string_view::npos) {
      char32_t cp = 0;
      const int length = DecodeUtf8(text.substr(i), cp);
      const std::string_view typed = text.substr(i, length > 1 ? static_cast<std::size_t>(length) : 1);
      return Quoted(typed) + " cannot be typed there: it takes " + DescribeCharacters(characters);
    }
  }
  if (text.size() > width) {
    return std::to_string(text.size()) + " characters are more than its " + std::to_string(width) + " can hold";
  }
  return {};
}

// Letters in upper case, nothing left out.
std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

// The archiver a value names by its menu name, in any letter case; 0 for none.
// Blanks count: " zip" is a command of one's own.
int ArchiverNamed(std::string_view value) {
  for (int i = 1; i <= kArchivers; ++i) {
    if (UpperCase(value) == UpperCase(Trim(kArchiverCatalogue[i].listItem))) return i;
  }
  return 0;
}

std::string YesOrNo(SettingsRecord& r, const Setting& row, std::string_view value) {
  const std::string word = UpperCase(value);
  if (word == "YES") {
    r.*(row.state) = kYes;
  } else if (word == "NO") {
    r.*(row.state) = kNo;
  } else {
    return "it takes yes or no, not " + Quoted(value);
  }
  return {};
}

// A path or a number, as the field entry frame takes it: typed into the
// emptied field, then taken with Enter, then stored by the value editor.
std::string PathOrNumber(SettingsRecord& r, const Setting& row, std::string_view value) {
  const std::size_t width = row.ValueWidth();
  if (std::string why = TypingRefusal(value, TypedCharacters(row), width); !why.empty()) return why;
  const std::string previous = EditableValue(row, r.*(row.field));
  const TakenText taken = TakeEditedText(row, previous, CutOrPad(value, width));
  switch (taken.outcome) {
    case TakenText::Outcome::Taken: StoreEditedValue(r, row, taken.text); return {};
    case TakenText::Outcome::GiveBack: return "it may not be emptied (its editor puts the old value back)";
    case TakenText::Outcome::NumberRefused: return Quoted(value) + " lies outside 0 to " + std::to_string(row.max);
  }
  return {};
}

std::string OwnCommand(SettingsRecord& r, ArchiveCommand which, int archiver, std::string_view value) {
  if (std::string why = TypingRefusal(value, kCommandCharacters, OwnCommandWidth(which)); !why.empty()) return why;
  StoreOwnCommand(r, which, archiver, value);
  return {};
}

// Add Packers with the text typed into the packer edit box.
std::string AddTypedPacker(SettingsRecord& r, std::string_view text) {
  if (r.PackerCount >= kMaxPackers) {
    return "the list is full: it holds " + std::to_string(kMaxPackers) + " packers, the most it can";
  }
  if (std::string why = TypingRefusal(text, kPackerCharacters, kPackerWidth); !why.empty()) return why;
  const std::string padded = CutOrPad(text, kPackerWidth);
  switch (TakePackerText(true, "", padded)) {
    case PackerText::Taken: AddPacker(r, padded); break;
    case PackerText::Nothing: break;  // a blank text adds nothing
    case PackerText::GiveBack: break;
    case PackerText::Refused: return Quoted(text) + " would end the PACKERS block";
  }
  return {};
}

std::string DeleteNamedPacker(SettingsRecord& r, std::string_view value) {
  // The entry's number as its digits give it; anything else, or a number past
  // the list, names no entry.
  int entry = 0;
  const bool digits = !value.empty() && value.find_first_not_of(kNumberCharacters) == std::string_view::npos;
  for (const char c : digits ? value : std::string_view()) entry = std::min(entry * 10 + (c - '0'), kMaxPackers + 1);
  if (entry < 1 || entry > r.PackerCount) {
    if (r.PackerCount <= 0) return "the list is empty: there is no packer " + Quoted(value) + " to delete";
    return "there is no packer " + Quoted(value) + " to delete: give its number, 1 to " + std::to_string(r.PackerCount);
  }
  DeletePacker(r, entry);
  return {};
}

// The whole list: every entry deleted, then each text added in turn. The
// texts are parted by commas or line ends, which no packer can hold.
std::string WholePackersList(SettingsRecord& r, std::string_view value) {
  while (r.PackerCount > 0) DeletePacker(r, 1);
  std::size_t number = 0;
  for (std::size_t start = 0; start <= value.size();) {
    std::size_t end = value.find_first_of(",\n", start);
    if (end == std::string_view::npos) end = value.size();
    ++number;
    if (std::string why = AddTypedPacker(r, value.substr(start, end - start)); !why.empty()) {
      return "entry " + std::to_string(number) + ": " + why;
    }
    start = end + 1;
  }
  return {};
}

std::string Packers(SettingsRecord& r, SetOp op, std::string_view value) {
  switch (op) {
    case SetOp::Add: return AddTypedPacker(r, value);
    case SetOp::Remove: return DeleteNamedPacker(r, value);
    case SetOp::Assign: return WholePackersList(r, value);
  }
  return {};
}

}  // namespace

// ---- the settings, their values and their rules ----

const std::vector<NamedSetting>& NamedSettings() {
  static const std::vector<NamedSetting> settings = BuildNamedSettings();
  return settings;
}

const NamedSetting* FindSetting(std::string_view name) {
  const std::string folded = Folded(name);
  if (folded.empty()) return nullptr;
  for (const NamedSetting& s : NamedSettings()) {
    if (folded == Folded(s.name) || folded == s.keyword) return &s;
  }
  return nullptr;
}

std::string SettingNames() {
  std::string out;
  for (const NamedSetting& s : NamedSettings()) out += (out.empty() ? "" : ", ") + s.name;
  return out;
}

SavedValue ValueAsSaved(const NamedSetting& s, const SettingsRecord& r, const NodeAddresses& addresses) {
  SavedValue v;
  // The bytes behind the keyword and the separator, trailing blanks cut as the writer cuts them.
  auto behindKeyword = [&v, &s](const TextField& field) {
    v.present = field.IsSet();
    if (v.present) v.lines.emplace_back(TrimRight(field.ValueArea(s.keyword.size())));
    v.bare = v.present && v.lines.front().empty();
  };
  switch (s.kind) {
    case ScriptKind::Node: {
      const std::string built = BuildNodeLine(addresses);
      const std::string_view line = TrimRight(built);
      v.present = true;
      v.lines.emplace_back(line.size() > s.keyword.size() ? line.substr(s.keyword.size() + 1) : "");
      break;
    }
    case ScriptKind::Switch:
      v.present = true;
      v.lines.emplace_back(r.*(s.row->state) == kYes ? "Yes" : "No");
      break;
    case ScriptKind::Path:
    case ScriptKind::Number: behindKeyword(r.*(s.row->field)); break;
    case ScriptKind::Archiver: behindKeyword(CommandLineOf(r, ArchiveCommand::Pack, 1)); break;
    case ScriptKind::UnpackCommand: behindKeyword(CommandLineOf(r, ArchiveCommand::Unpack, s.archiver)); break;
    case ScriptKind::Packers: {
      const int count = std::clamp<int>(r.PackerCount, 0, kMaxPackers);
      v.present = count > 0;
      for (int i = 1; i <= count; ++i) v.lines.emplace_back(TrimRight(r.Packers[i].Text()));
      break;
    }
  }
  return v;
}

std::optional<std::string> MailerName(std::int16_t mailer) {
  if (mailer < 1 || mailer > static_cast<std::int16_t>(kMailerItems.size())) return std::nullopt;
  return std::string(Trim(kMailerItems[static_cast<std::size_t>(mailer - 1)]));
}

std::optional<std::string> MailerHolding(const NamedSetting& s) {
  if (!s.row || s.row->ownedByMailer == 0) return std::nullopt;
  return MailerName(s.row->ownedByMailer);
}

std::string_view CharactersOf(const NamedSetting& s) {
  switch (s.kind) {
    case ScriptKind::Path:
    case ScriptKind::Number: return TypedCharacters(*s.row);
    case ScriptKind::Archiver:
    case ScriptKind::UnpackCommand: return kCommandCharacters;
    case ScriptKind::Packers: return kPackerCharacters;
    case ScriptKind::Node:
    case ScriptKind::Switch: break;
  }
  return {};
}

std::size_t WidthOf(const NamedSetting& s) {
  switch (s.kind) {
    case ScriptKind::Path:
    case ScriptKind::Number: return s.row->ValueWidth();
    case ScriptKind::Archiver: return OwnCommandWidth(ArchiveCommand::Pack);
    case ScriptKind::UnpackCommand: return OwnCommandWidth(ArchiveCommand::Unpack);
    case ScriptKind::Packers: return kPackerWidth;
    case ScriptKind::Node:
    case ScriptKind::Switch: break;
  }
  return 0;
}

std::string DescribeCharacters(std::string_view characters) {
  auto holdsAll = [characters](char first, char last) {
    for (char c = first; c <= last; ++c) {
      if (characters.find(c) == std::string_view::npos) return false;
    }
    return true;
  };
  auto isLetterOrDigit = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  const bool digits = holdsAll('0', '9');
  const bool letters = holdsAll('a', 'z') && holdsAll('A', 'Z');
  std::vector<std::string> parts;
  if (digits) parts.emplace_back("digits");
  if (letters) parts.emplace_back("letters");
  for (char c : characters) {
    if (isLetterOrDigit(c) && ((c >= '0' && c <= '9') ? digits : letters)) continue;
    parts.push_back(c == ' ' ? std::string("blanks") : std::string{'\'', c, '\''});
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

// ---- --set ----

std::optional<SetArgument> ParseSetArgument(std::string_view argument, std::string& error) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) {
    error = "option '--set' takes NAME=VALUE, not " + Quoted(argument);
    return std::nullopt;
  }
  SetArgument a;
  a.name = std::string(argument.substr(0, equals));
  a.value = std::string(argument.substr(equals + 1));
  if (!a.name.empty() && (a.name.back() == '+' || a.name.back() == '-')) {
    a.op = a.name.back() == '+' ? SetOp::Add : SetOp::Remove;
    a.name.pop_back();
  }
  return a;
}

std::string ApplySet(SettingsRecord& r, std::int16_t mailer, const NamedSetting& s, SetOp op, std::string_view value) {
  if (s.kind == ScriptKind::Node) {
    return "the NODE line is built from the addresses in QUICKCFG.DAT at every Save; they are changed in the BBS's "
           "own configuration";
  }
  if (s.row && BelongsToMailer(*s.row, mailer)) {
    const std::string name = MailerName(mailer).value_or("the mailer");
    return name + " looks after it itself (NVM.CFG names " + name + "), so the settings menu opens nothing for it";
  }
  if (op != SetOp::Assign && s.kind != ScriptKind::Packers) {
    return "+= and -= are for the packers list; " + s.name + " takes " + s.name + "=VALUE";
  }
  // Every change is tried on a copy, so that a refused one leaves the record as it was.
  SettingsRecord changed = r;
  std::string why;
  switch (s.kind) {
    case ScriptKind::Switch: why = YesOrNo(changed, *s.row, value); break;
    case ScriptKind::Path:
    case ScriptKind::Number: why = PathOrNumber(changed, *s.row, value); break;
    case ScriptKind::Archiver:
      if (const int archiver = ArchiverNamed(value)) {
        TakeOfferedCommand(changed, ArchiveCommand::Pack, archiver);
      } else {
        why = OwnCommand(changed, ArchiveCommand::Pack, 1, value);
      }
      break;
    case ScriptKind::UnpackCommand: why = OwnCommand(changed, ArchiveCommand::Unpack, s.archiver, value); break;
    case ScriptKind::Packers: why = Packers(changed, op, value); break;
    case ScriptKind::Node: break;
  }
  if (why.empty()) r = std::move(changed);
  return why;
}

// ---- --apply: a value as saved ----

namespace {

// The lines as the file holds them: UTF-8 turned into CP437, a character
// CP437 lacks as a byte no file line holds (so that the value differs, and
// the typing rules refuse it).
std::vector<std::string> Cp437Lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string bytes;
    for (std::string_view rest = line; !rest.empty();) {
      char32_t cp = 0;
      const int length = DecodeUtf8(rest, cp);
      const int code = length > 0 ? UnicodeToCp437(cp) : -1;
      bytes += code >= 0 ? static_cast<char>(code) : '\n';
      rest.remove_prefix(length > 0 ? static_cast<std::size_t>(length) : 1);
    }
    out.push_back(std::move(bytes));
  }
  return out;
}

// The keyword line without a value, where a setting can have one.
std::string BareLine(SettingsRecord& r, const NamedSetting& s) {
  switch (s.kind) {
    case ScriptKind::Path:
    case ScriptKind::Number:
      (r.*(s.row->field)).Assign(s.keyword);
      if (s.row->item == kPointNetItem) r.BossNode.Clear();  // as the editor has it without a point net
      return {};
    case ScriptKind::Archiver:
      // In the letter case the archiver editors write the line's keyword in.
      CommandLineOf(r, ArchiveCommand::Pack, 1).Assign(TrimRight(CommandPrefix(ArchiveCommand::Pack, 1)));
      return {};
    case ScriptKind::UnpackCommand: CommandLineOf(r, ArchiveCommand::Unpack, s.archiver).Assign(s.keyword); return {};
    case ScriptKind::Node:
    case ScriptKind::Switch:
    case ScriptKind::Packers: break;
  }
  return "it has no keyword line of its own to leave bare";
}

}  // namespace

std::string ApplySaved(SettingsRecord& r, std::int16_t mailer, const NamedSetting& s, const SavedValue& value) {
  // The value as it stands, to leave alone what would not change.
  const SavedValue now = ValueAsSaved(s, r, NodeAddresses{});
  const std::vector<std::string> given = value.present ? Cp437Lines(value.lines) : std::vector<std::string>{};
  const bool present = value.present && !(s.kind == ScriptKind::Packers && given.empty());
  if (s.kind != ScriptKind::Node && now.present == present && now.bare == value.bare && now.lines == given) return {};

  // Node and a setting the mailer looks after refuse any change, as --set does.
  if (s.kind == ScriptKind::Node || (s.row && BelongsToMailer(*s.row, mailer))) {
    return ApplySet(r, mailer, s, SetOp::Assign, "");
  }
  if (value.bare) return BareLine(r, s);
  // A bare keyword line holds no value an editor would keep: not set, it goes
  // (the editors keep the keyword of an emptied MailPath, say).
  if (!present && now.bare && s.row) {
    (r.*(s.row->field)).Clear();
    if (s.row->item == kPointNetItem) r.BossNode.Clear();
    return {};
  }
  const std::string text = present ? value.lines.front() : std::string();
  SettingsRecord changed = r;
  std::string why;
  switch (s.kind) {
    case ScriptKind::Switch:
      if (!present) return "it takes yes or no, not null";
      return ApplySet(r, mailer, s, SetOp::Assign, text);
    case ScriptKind::Path:
    case ScriptKind::Number:
    case ScriptKind::UnpackCommand: return ApplySet(r, mailer, s, SetOp::Assign, text);
    case ScriptKind::Archiver: why = OwnCommand(changed, ArchiveCommand::Pack, 1, text); break;
    case ScriptKind::Packers: {
      std::string list;
      for (std::size_t i = 0; i < value.lines.size(); ++i) {
        if (i > 0) list += '\n';
        list += value.lines[i];
      }
      why = WholePackersList(changed, list);
      break;
    }
    case ScriptKind::Node: break;
  }
  if (why.empty()) r = std::move(changed);
  return why;
}

}  // namespace nv
