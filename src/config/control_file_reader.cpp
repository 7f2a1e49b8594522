#include "config/control_file_reader.h"

#include <cstdint>
#include <vector>

#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "platform/text_lines.h"

namespace nv {
namespace {

bool Matches(std::string_view key, std::string_view test) {
  return key.size() >= test.size() && key.substr(0, test.size()) == test;
}

// A keyword line's field: the first whose keyword begins the key, or none. No
// keyword begins another, so a line matches one of them at most.
// The keyword that matched goes to keyword.
TextField* FieldOfKey(SettingsRecord& r, std::string_view key, std::string_view& keyword) {
  for (const Setting& s : kSettings) {
    if (s.field && Matches(key, s.keyword)) return keyword = s.keyword, &(r.*(s.field));
  }
  for (int i = 1; i <= kArchivers; ++i) {
    if (Matches(key, kArchiverCatalogue[i].keyword)) return keyword = kArchiverCatalogue[i].keyword, &r.ArcCommands[i];
  }
  for (const KeywordLine& line : kOtherKeywordLines) {
    if (Matches(key, line.keyword)) return keyword = line.keyword, &(r.*(line.field));
  }
  return nullptr;
}

// A keyword line is stored without the blanks in front of its keyword, so
// that the keyword starts at character 1 of the field, where the editors'
// value area and the writer's keyword stamping expect it.
//
// The line is stored only when what the field keeps of it still reads as a
// line of that field: "ARC" with more blanks than the field holds and then a
// command keeps only "ARC" and blanks, which is written back as a bare "ARC"
// and would read as nothing. Such a line is dropped, like one that matches no
// test, so that every file the writer produces reads back as the record it
// came from.
void StoreKeywordLine(std::string_view raw, std::string_view key, SettingsRecord& r, LineUse* use) {
  std::string_view keyword;
  if (TextField* field = FieldOfKey(r, key, keyword)) {
    const std::size_t lead = std::min(raw.find_first_not_of(' '), raw.size());
    const std::string kept = CutOrPad(raw.substr(lead), field->Width());
    std::string_view keptKeyword;
    const bool readsBack = FieldOfKey(r, LineKey(kept), keptKeyword) == field;
    if (readsBack) field->Assign(kept);
    if (use) {
      use->kind = readsBack ? LineUse::Kind::Field : LineUse::Kind::CutAway;
      use->field = field;
      use->keyword = keyword;
    }
  }
}

LineUse Noted(LineUse::Kind kind, std::string_view raw) {
  LineUse use;
  use.kind = kind;
  use.raw = raw;
  return use;
}

// What the reader does with a line it notes, when it notes them at all.
using Note = std::function<void(const LineUse&)>;

// The lines after a PACKERS line, up to its ENDPACKERS line: up to 20 of them
// become the list (stored whole, as read); lines beyond the 20th are passed
// over up to ENDPACKERS, so that they are not taken for keyword lines. A block
// that reaches the end of the file without ENDPACKERS keeps the lines it read.
void ReadPackersBlock(TextLines& lines, SettingsRecord& r, const Note* note) {
  std::int16_t count = 0;
  for (std::string_view line; lines.Next(line);) {
    if (EndsPackersBlock(line)) {
      if (note) (*note)(Noted(LineUse::Kind::PackersEnd, line));
      break;
    }
    if (count < kMaxPackers) {
      r.Packers[++count].Assign(line);
      if (note) {
        LineUse use = Noted(LineUse::Kind::Packer, line);
        use.field = &r.Packers[count];
        use.entry = count;
        (*note)(use);
      }
    } else if (note) {
      (*note)(Noted(LineUse::Kind::PackerOverflow, line));
    }
  }
  r.PackerCount = count;
}

void Parse(std::string_view contents, SettingsRecord& record, const Note* note) {
  record.BlankTextFields();
  TextLines lines(contents);
  for (std::string_view raw; lines.Next(raw);) {
    const std::string key = LineKey(raw);
    if (Matches(key, kPackersKeyword)) {
      if (note) (*note)(Noted(LineUse::Kind::PackersStart, raw));
      // The block ends on its ENDPACKERS line or at the end of the file.
      ReadPackersBlock(lines, record, note);
      continue;
    }
    LineUse use = Noted(LineUse::Kind::Dropped, raw);
    // No keyword is empty: a blank line matches none.
    if (!key.empty()) StoreKeywordLine(raw, key, record, note ? &use : nullptr);
    if (note) (*note)(use);
  }
  DeriveStates(record);
}

}  // namespace

std::string LineKey(std::string_view raw) {
  std::string key(Trim(raw));
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

bool EndsPackersBlock(std::string_view line) { return Matches(LineKey(line), kEndPackersKeyword); }

void ParseControlFile(std::string_view contents, SettingsRecord& record, std::vector<LineUse>* uses) {
  if (!uses) return Parse(contents, record, nullptr);
  uses->clear();
  const Note keep = [uses](const LineUse& use) { uses->push_back(use); };
  Parse(contents, record, &keep);
}

void ParseControlFileNoting(std::string_view contents, SettingsRecord& record, const Note& note) {
  Parse(contents, record, &note);
}

}  // namespace nv
