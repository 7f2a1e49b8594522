#include "config/save_report.h"

#include "config/settings_catalogue.h"
#include "platform/printable.h"

namespace nv {
namespace {

constexpr std::size_t kShownCharacters = 100;

std::string_view TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

// The settings menu's setting whose line the reader took under this keyword,
// or none (the archivers' lines, BOSSNODE).
const Setting* SettingOfKeyword(std::string_view keyword) {
  for (const Setting& s : kSettings) {
    if (s.field && s.keyword == keyword) return &s;
  }
  return nullptr;
}

// Whether something other than blanks follows the keyword of the line.
bool HasTextAfterKeyword(std::string_view raw, std::string_view keyword) {
  const std::string key = Upper(TrimBlanks(raw));
  return key.size() > keyword.size();
}

std::string CountOf(std::size_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

std::string ListOf(const std::vector<LeftOutLine>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size() && i < kReportedLines; ++i) {
    const LeftOutLine& l = lines[i];
    out += "  line " + std::to_string(l.number) + " (" + l.why + ")";
    if (!TrimBlanks(l.text).empty()) out += ": " + Printable(l.text, kShownCharacters);
    out += "\n";
  }
  if (lines.size() > kReportedLines) out += "  and " + CountOf(lines.size() - kReportedLines, "more line") + "\n";
  return out;
}

}  // namespace

std::vector<LeftOutLine> LinesLeftOut(const std::vector<LineUse>& uses) {
  using Kind = LineUse::Kind;
  // The line of the next PACKERS block after each line, 0 for none.
  std::vector<std::size_t> nextBlock(uses.size() + 1, 0);
  for (std::size_t i = uses.size(); i-- > 0;) {
    nextBlock[i] = uses[i].kind == Kind::PackersStart ? i + 1 : nextBlock[i + 1];
  }
  auto nextSameField = [&uses](std::size_t i) -> std::size_t {
    for (std::size_t j = i + 1; j < uses.size(); ++j) {
      if (uses[j].kind == Kind::Field && uses[j].field == uses[i].field) return j + 1;
    }
    return 0;
  };
  auto cut = [](const LineUse& u, std::string_view stored) -> std::string {
    const std::size_t width = u.field ? u.field->Width() : 0;
    if (stored.size() <= width || TrimBlanks(stored.substr(width)).empty()) return {};
    return "cut to " + std::to_string(width) + " characters";
  };

  std::vector<LeftOutLine> out;
  for (std::size_t i = 0; i < uses.size(); ++i) {
    const LineUse& u = uses[i];
    std::string why;
    switch (u.kind) {
      case Kind::Dropped: {
        const std::string_view text = TrimBlanks(u.raw);
        if (text.empty()) {
          why = "a blank line";
        } else if (text == kControlFileHeader) {
          continue;  // written anew
        } else if (text.front() == ';') {
          why = "a comment";
        } else {
          why = "not a keyword nvman knows";
        }
        break;
      }
      case Kind::Field: {
        const Setting* setting = SettingOfKeyword(u.keyword);
        if (setting && setting->kind == SettingKind::NodeAddresses) continue;  // built anew from QUICKCFG.DAT
        if (const std::size_t later = nextSameField(i)) {
          why = "replaced by line " + std::to_string(later);
        } else if (setting && setting->kind == SettingKind::Switch) {  // saved as its bare keyword
          if (HasTextAfterKeyword(u.raw, u.keyword)) why = "saved as just " + std::string(u.keyword);
        } else {
          const std::size_t lead = u.raw.find_first_not_of(' ');
          why = cut(u, lead == std::string::npos ? std::string_view() : std::string_view(u.raw).substr(lead));
        }
        break;
      }
      case Kind::CutAway:
        why = "its value lies beyond the field's " + std::to_string(u.field->Width()) + " characters";
        break;
      case Kind::PackersStart:
        if (HasTextAfterKeyword(u.raw, kPackersKeyword)) why = "saved as just " + std::string(kPackersKeyword);
        break;
      case Kind::Packer:
        if (nextBlock[i + 1] != 0) {
          why = "replaced by the PACKERS block of line " + std::to_string(nextBlock[i + 1]);
        } else {
          why = cut(u, u.raw);
        }
        break;
      case Kind::PackerOverflow: why = "a packer beyond the 20th"; break;
      case Kind::PackersEnd:
        if (HasTextAfterKeyword(u.raw, kEndPackersKeyword)) why = "saved as just " + std::string(kEndPackersKeyword);
        break;
    }
    if (!why.empty()) out.push_back({i + 1, why, u.raw});
  }
  return out;
}

bool HoldsLinesLeftOut(std::string_view contents) {
  SettingsRecord record;
  std::vector<LineUse> uses;
  ParseControlFile(contents, record, &uses);
  return !LinesLeftOut(uses).empty();
}

void ReadControlFileNoting(FileSystem& files, SettingsRecord& record, ControlFileOrigin& origin) {
  std::vector<LineUse> uses;
  const std::string contents = files.ReadFileAndStamp(kControlFileName, origin.stamp);
  ParseControlFile(contents, record, &uses);
  origin.read = true;
  origin.leftOut = LinesLeftOut(uses);
}

std::string SaveReport(const ControlFileOrigin& origin, const SaveOutcome& outcome) {
  std::string out;
  const std::string& name = outcome.name;
  if (!origin.leftOut.empty()) {
    out += "nvman: the saved " + name + " leaves out " + CountOf(origin.leftOut.size(), "line") +
           " of the file as it was read:\n" + ListOf(origin.leftOut);
  }
  // Where the file as it was is kept is said once.
  bool backupTold = false;
  if (origin.stamp != outcome.replaced) {
    if (!outcome.replaced.present) {
      out += "nvman: " + name + " had been removed by someone else since nvman read it\n";
    } else if (!origin.read) {
      out += "nvman: " + name + " had been made by someone else since nvman started; that version is kept in " +
             outcome.backup + "\n";
      backupTold = true;
    } else {
      out += "nvman: " + name + " had been changed by someone else since nvman read it; that version is kept in " +
             outcome.backup + "\n";
      backupTold = true;
    }
  }
  if (!outcome.backupAside.empty()) {
    if (outcome.backup.empty()) {
      out += "nvman: no backup is kept: none could be made beside " + name + " (" + outcome.backupAside +
             "), and the file as it was held nothing that Save leaves out\n";
    } else if (!backupTold) {
      out += "nvman: the backup could not be made beside " + name + " (" + outcome.backupAside +
             "); the file as it was is kept in " + outcome.backup + "\n";
    } else {
      out += "nvman: the backup could not be made beside " + name + " (" + outcome.backupAside + ")\n";
    }
    backupTold = true;
  }
  if (!backupTold && !origin.leftOut.empty() && !outcome.backup.empty()) {
    out += "nvman: the file as it was is kept in " + outcome.backup + "\n";
    backupTold = true;
  }
  if (!outcome.handWrittenKept.empty()) {
    out += "nvman: the previous backup held lines that Save leaves out; it is kept as " + outcome.handWrittenKept +
           "\n";
  }
  if (!outcome.modeNote.empty()) out += "nvman: " + name + " as saved: " + outcome.modeNote + "\n";
  if (!outcome.ownerNote.empty()) out += "nvman: " + name + " as saved: " + outcome.ownerNote + "\n";
  if (outcome.inPlace) {
    out += "nvman: " + name + " was written in place, not atomically: " + outcome.inPlaceReason + "\n";
    if (!backupTold && !outcome.backup.empty()) out += "nvman: the file as it was is kept in " + outcome.backup + "\n";
  }
  return out;
}

std::string DryRunReport(const ControlFileOrigin& origin, const std::string& name) {
  if (origin.leftOut.empty()) return {};
  return "nvman: a Save would leave out " + CountOf(origin.leftOut.size(), "line") + " of " + name + ":\n" +
         ListOf(origin.leftOut) + "nvman: a Save would keep the file as it is in " + name + ".bak\n";
}

}  // namespace nv
