#include "config/save_report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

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
  return TrimBlanks(raw).size() > keyword.size();
}

std::string CountOf(std::size_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// Why a line stored in its field is not carried whole: what the field keeps of
// it (the value area behind the keyword, for the settings edited as a value;
// the whole line for the others); empty when only blanks were cut.
std::string CutWhy(const LineUse& u, const Setting* setting, std::string_view stored) {
  const std::size_t width = u.field ? u.field->Width() : 0;
  if (stored.size() <= width || TrimBlanks(stored.substr(width)).empty()) return {};
  if (setting && (setting->kind == SettingKind::Path || setting->kind == SettingKind::Number)) {
    return "its value cut to " + std::to_string(setting->ValueWidth()) + " characters";
  }
  return "cut to " + std::to_string(width) + " characters";
}

// The lines a Save will not carry, found one line use at a time. A line whose
// fate hangs on a later one (a keyword line that a later line of its field
// replaces, a packer that a later PACKERS block replaces) waits until that
// line comes or the file ends; at most one line of each field and one block
// of packers wait at a time. Keeps the `kept` lines of the lowest numbers and
// counts them all, so that a file of millions of such lines costs nothing more.
class LeftOutFinder {
 public:
  explicit LeftOutFinder(std::size_t kept) : kept_(kept) {}

  void Take(const LineUse& use);
  // The end of the file: the lines still waiting are told for themselves.
  void Finish();
  std::vector<LeftOutLine>& Lines() { return lines_; }
  std::size_t Count() const { return count_; }

 private:
  struct Waiting {
    std::size_t number;
    std::string_view text;
    std::string otherwise;  // why it is left out when nothing replaces it; empty: it is not
    const TextField* field;
  };
  void Found(std::size_t number, std::string why, std::string_view text);

  std::size_t kept_;
  std::size_t number_ = 0;  // of the line last taken
  std::size_t count_ = 0;
  std::vector<LeftOutLine> lines_;  // in the order of their numbers
  std::vector<Waiting> fields_;     // the latest line of each field so far
  std::vector<Waiting> packers_;    // the packers of the latest block so far
};

void LeftOutFinder::Found(std::size_t number, std::string why, std::string_view text) {
  ++count_;
  if (lines_.size() >= kept_ && (lines_.empty() || number > lines_.back().number)) return;
  const auto at = std::upper_bound(lines_.begin(), lines_.end(), number,
                                   [](std::size_t n, const LeftOutLine& l) { return n < l.number; });
  lines_.insert(at, {number, std::move(why), std::string(text)});
  if (lines_.size() > kept_) lines_.pop_back();
}

void LeftOutFinder::Take(const LineUse& u) {
  using Kind = LineUse::Kind;
  const std::size_t number = ++number_;
  switch (u.kind) {
    case Kind::Dropped: {
      const std::string_view text = TrimBlanks(u.raw);
      if (text.empty()) {
        Found(number, "a blank line", u.raw);
      } else if (text == kControlFileHeader) {
        // written anew
      } else if (text.front() == ';') {
        Found(number, "a comment", u.raw);
      } else {
        Found(number, "not a keyword nvman knows", u.raw);
      }
      break;
    }
    case Kind::Field: {
      const Setting* setting = SettingOfKeyword(u.keyword);
      if (setting && setting->kind == SettingKind::NodeAddresses) break;  // built anew from QUICKCFG.DAT
      std::string otherwise;
      if (setting && setting->kind == SettingKind::Switch) {  // saved as its bare keyword
        if (HasTextAfterKeyword(u.raw, u.keyword)) otherwise = "saved as just " + std::string(u.keyword);
      } else {
        const std::size_t lead = u.raw.find_first_not_of(' ');
        otherwise = CutWhy(u, setting, lead == std::string_view::npos ? std::string_view() : u.raw.substr(lead));
      }
      Waiting line{number, u.raw, std::move(otherwise), u.field};
      const auto earlier = std::find_if(fields_.begin(), fields_.end(),
                                        [&u](const Waiting& w) { return w.field == u.field; });
      if (earlier == fields_.end()) {
        fields_.push_back(std::move(line));
      } else {
        Found(earlier->number, "replaced by line " + std::to_string(number), earlier->text);
        *earlier = std::move(line);
      }
      break;
    }
    case Kind::CutAway:
      Found(number, "its value lies beyond the field's " + std::to_string(u.field->Width()) + " characters", u.raw);
      break;
    case Kind::PackersStart:
      for (const Waiting& p : packers_) {
        Found(p.number, "replaced by the PACKERS block of line " + std::to_string(number), p.text);
      }
      packers_.clear();
      if (HasTextAfterKeyword(u.raw, kPackersKeyword)) Found(number, "saved as just " + std::string(kPackersKeyword), u.raw);
      break;
    case Kind::Packer: packers_.push_back({number, u.raw, CutWhy(u, nullptr, u.raw), u.field}); break;
    case Kind::PackerOverflow: Found(number, "a packer beyond the 20th", u.raw); break;
    case Kind::PackersEnd:
      if (HasTextAfterKeyword(u.raw, kEndPackersKeyword)) {
        Found(number, "saved as just " + std::string(kEndPackersKeyword), u.raw);
      }
      break;
  }
}

void LeftOutFinder::Finish() {
  for (std::vector<Waiting>* waiting : {&fields_, &packers_}) {
    for (Waiting& w : *waiting) {
      if (!w.otherwise.empty()) Found(w.number, std::move(w.otherwise), w.text);
    }
    waiting->clear();
  }
}

std::size_t LeftOutCount(const ControlFileOrigin& origin) { return origin.leftOut.size() + origin.moreLeftOut; }

// The lines listed (at most kReportedLines), then a count of the rest.
std::string ListOf(const ControlFileOrigin& origin) {
  const std::vector<LeftOutLine>& lines = origin.leftOut;
  std::string out;
  std::size_t shown = 0;
  for (; shown < lines.size() && shown < kReportedLines; ++shown) {
    const LeftOutLine& l = lines[shown];
    out += "  line " + std::to_string(l.number) + " (" + l.why + ")";
    if (!TrimBlanks(l.text).empty()) out += ": " + Printable(l.text, kShownCharacters);
    out += "\n";
  }
  if (LeftOutCount(origin) > shown) out += "  and " + CountOf(LeftOutCount(origin) - shown, "more line") + "\n";
  return out;
}

}  // namespace

std::vector<LeftOutLine> LinesLeftOut(const std::vector<LineUse>& uses) {
  LeftOutFinder finder(uses.size());
  for (const LineUse& u : uses) finder.Take(u);
  finder.Finish();
  return std::move(finder.Lines());
}

bool HoldsLinesLeftOut(std::string_view contents) {
  // Counted as the lines come, so that a backup of any size costs no more
  // than its own text.
  SettingsRecord record;
  LeftOutFinder finder(1);
  ParseControlFileNoting(contents, record, [&finder](const LineUse& use) { finder.Take(use); });
  finder.Finish();
  return finder.Count() != 0;
}

void ReadControlFileNoting(FileSystem& files, SettingsRecord& record, ControlFileOrigin& origin) {
  try {
    const std::string contents = files.ReadFileAndStamp(kControlFileName, origin.stamp);
    LeftOutFinder finder(kReportedLines);
    ParseControlFileNoting(contents, record, [&finder](const LineUse& use) { finder.Take(use); });
    finder.Finish();
    origin.read = true;
    origin.leftOut = std::move(finder.Lines());
    origin.moreLeftOut = finder.Count() - origin.leftOut.size();
  } catch (const std::bad_alloc&) {
    // A file too large for the memory the program may have is an error of that file.
    throw FileError(files.NameOnDisk(kControlFileName), "could not be read (" + std::string(std::strerror(ENOMEM)) + ")",
                    ENOMEM);
  }
}

std::string SaveReport(const ControlFileOrigin& origin, const SaveOutcome& outcomeAsGiven) {
  // The names and paths may come from outside (a name on disk, TMPDIR).
  SaveOutcome outcome = outcomeAsGiven;
  outcome.name = Printable(outcome.name);
  outcome.backup = Printable(outcome.backup);
  outcome.inPlaceReason = Printable(outcome.inPlaceReason);
  std::string out;
  const std::string& name = outcome.name;
  if (LeftOutCount(origin) != 0) {
    out += "nvman: the saved " + name + " leaves out " + CountOf(LeftOutCount(origin), "line") +
           " of the file as it was read:\n" + ListOf(origin);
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
  if (!backupTold && LeftOutCount(origin) != 0 && !outcome.backup.empty()) {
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

std::string DryRunReport(const ControlFileOrigin& origin, const std::string& nameAsGiven) {
  if (LeftOutCount(origin) == 0) return {};
  const std::string name = Printable(nameAsGiven);
  return "nvman: a Save would leave out " + CountOf(LeftOutCount(origin), "line") + " of " + name + ":\n" +
         ListOf(origin) + "nvman: a Save would keep the file as it is in " + name + ".bak\n";
}

}  // namespace nv
