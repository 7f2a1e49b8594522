#include "shell/script_check.h"

#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "config/control_file.h"
#include "config/edit_rules.h"
#include "config/save_report.h"
#include "config/settings_catalogue.h"
#include "config/settings_record.h"
#include "config/text_field.h"
#include "platform/file_system.h"
#include "platform/printable.h"
#include "platform/text_lines.h"
#include "shell/session_files.h"

namespace nv {
namespace {

constexpr std::size_t kShownCharacters = 100;

// What a line of the control file is to a Save: a keyword line by its keyword
// as the reader matched it, a packer by its entry, the markers of a PACKERS
// block by their own words; none for a line the Save does not carry.
std::optional<std::string> LineKey(const LineUse& use) {
  switch (use.kind) {
    case LineUse::Kind::Field: return std::string(use.keyword);
    case LineUse::Kind::Packer: return "packer " + std::to_string(use.entry);
    case LineUse::Kind::PackersStart: return std::string(kPackersKeyword);
    case LineUse::Kind::PackersEnd: return std::string(kEndPackersKeyword);
    default: return std::nullopt;
  }
}

struct KeptLine {
  std::size_t number;
  std::string_view text;
};

// A PACKERS block of the file: where it starts, whether it ends, how many lines it keeps.
struct PackersBlock {
  std::size_t start = 0;
  bool ended = false;
  int packers = 0;
};

// The file as the reader took it, line by line: the latest line of every
// keyword (a later one replaces it), the packers of the latest block and its
// markers, every block.
struct FileLines {
  std::map<std::string, KeptLine> kept;
  std::vector<PackersBlock> blocks;
  std::size_t count = 0;

  void Take(const LineUse& use) {
    const std::size_t number = ++count;
    if (use.kind == LineUse::Kind::PackersStart) {
      // A new block replaces the packers of the one before.
      for (auto it = kept.begin(); it != kept.end();)
        it = it->first.starts_with("packer ") ? kept.erase(it) : std::next(it);
      kept.erase(std::string(kEndPackersKeyword));
      blocks.push_back({number});
    }
    if (use.kind == LineUse::Kind::Packer && !blocks.empty()) ++blocks.back().packers;
    if (use.kind == LineUse::Kind::PackersEnd && !blocks.empty()) blocks.back().ended = true;
    if (const std::optional<std::string> key = LineKey(use)) kept[*key] = {number, use.raw};
  }
};

// The lines a Save writes, each with what it is, in the order written.
std::vector<std::pair<std::string, std::string>> WrittenLines(const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> out;
  SettingsRecord scratch;
  ParseControlFileNoting(bytes, scratch, [&out](const LineUse& use) {
    if (const std::optional<std::string> key = LineKey(use)) out.emplace_back(*key, use.raw);
  });
  return out;
}

std::string LineText(std::string_view text) { return Printable(text, kShownCharacters); }

// The first line end of the file that is not CR LF, told; empty when all are.
std::string LineEndFinding(std::string_view contents) {
  std::size_t number = 1;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    if (contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') {
      ++i;
      ++number;
    } else if (contents[i] == '\r' || contents[i] == '\n') {
      return "nvman: line " + std::to_string(number) + " ends with " + (contents[i] == '\r' ? "CR" : "LF") +
             " alone: a Save ends every line with CR LF\n";
    }
  }
  if (!contents.empty() && contents.back() != '\n' && contents.back() != '\r') {
    return "nvman: line " + std::to_string(number) + " has no line end: a Save ends every line with CR LF\n";
  }
  return {};
}

// A number line that its editor would not take: digits (blanks between them
// are read past) within its range.
std::string NumberFindings(const SettingsRecord& record, const FileLines& lines) {
  std::string out;
  for (const Setting& s : kSettings) {
    if (s.kind != SettingKind::Number) continue;
    const auto it = lines.kept.find(std::string(s.keyword));
    if (it == lines.kept.end()) continue;
    const std::string area = (record.*(s.field)).ValueArea(s.keyword.size());
    const std::string_view value = Trim(area);
    if (value.empty()) continue;
    const bool digits = value.find_first_not_of(std::string(kNumberCharacters) + " ") == std::string_view::npos;
    if (digits && ReadFieldNumber(value, s.max)) continue;
    out += "nvman: line " + std::to_string(it->second.number) + ": " + std::string(s.Name()) + " " + LineText(value) +
           (digits ? " lies outside" : " is not a whole number in") + " the 0 to " + std::to_string(s.max) +
           " its editor takes (a Save writes it as it is)\n";
  }
  return out;
}

// What a Save writes otherwise than the file holds it, beside the lines it
// leaves out: the header, the NODE line, a line's letter case or blanks, the
// PACKERS blocks and the order of the lines.
std::string RewriteFindings(std::string_view contents, const FileLines& lines, const std::string& written,
                            const std::set<std::size_t>& toldLeftOut) {
  std::string out;
  std::string_view first;
  TextLines(contents).Next(first);
  if (first != kControlFileHeader) {
    out += "nvman: a Save writes the header line first: " + std::string(kControlFileHeader) + "\n";
  }
  const auto written_lines = WrittenLines(written);
  const std::string nodeKey = std::string(SettingOfItem(kNodeItem).keyword);
  for (const auto& [key, text] : written_lines) {
    const auto it = lines.kept.find(key);
    if (key == nodeKey) {
      if (it == lines.kept.end()) {
        out +=
            "nvman: the file has no NODE line; a Save writes the addresses of QUICKCFG.DAT: " + LineText(text) + "\n";
      } else if (it->second.text != text) {
        out += "nvman: line " + std::to_string(it->second.number) + " (" + LineText(it->second.text) +
               "): a Save writes the addresses of QUICKCFG.DAT: " + LineText(text) + "\n";
      }
    } else if (it != lines.kept.end() && it->second.text != text && !toldLeftOut.count(it->second.number)) {
      out += "nvman: line " + std::to_string(it->second.number) + " (" + LineText(it->second.text) +
             ") is saved as: " + LineText(text) + "\n";
    }
  }
  for (std::size_t i = 0; i < lines.blocks.size(); ++i) {
    const PackersBlock& b = lines.blocks[i];
    const std::string at = "nvman: the PACKERS block of line " + std::to_string(b.start);
    if (i + 1 < lines.blocks.size()) {
      out += at + " is replaced by the one of line " + std::to_string(lines.blocks[i + 1].start) + "\n";
    } else if (b.packers == 0) {
      out += at + " is empty: a Save writes no block\n";
    } else if (!b.ended) {
      out += at + " has no ENDPACKERS line: a Save ends it with one\n";
    }
  }
  // The lines kept, in the order a Save writes them, come from the file in
  // the same order, or the Save puts them in its own.
  const KeptLine* before = nullptr;
  for (const auto& [key, text] : written_lines) {
    const auto it = lines.kept.find(key);
    if (key == nodeKey || it == lines.kept.end()) continue;
    if (before && it->second.number < before->number) {
      out += "nvman: a Save puts the lines in its own order: line " + std::to_string(before->number) + " (" +
             LineText(before->text) + ") before line " + std::to_string(it->second.number) + " (" +
             LineText(it->second.text) + ")\n";
      break;
    }
    before = &it->second;
  }
  return out;
}

// The first line where the file and what a Save writes part, told; empty
// when their lines are the same (their ends aside). Line by line, so that a
// file of millions of lines costs nothing more.
std::string FirstDifference(std::string_view contents, std::string_view written) {
  TextLines have(contents), want(written);
  std::string_view a, b;
  for (std::size_t number = 1;; ++number) {
    const bool more = have.Next(a), moreWritten = want.Next(b);
    if (!more && !moreWritten) return {};
    if (more && moreWritten && a == b) continue;
    const std::string at = "nvman: a Save writes the file otherwise from line " + std::to_string(number) + ": ";
    if (!moreWritten) return at + "it ends there\n";
    if (!more) return at + "it goes on with " + LineText(b) + "\n";
    return at + LineText(a) + " becomes " + LineText(b) + "\n";
  }
}

}  // namespace

CheckOutcome CheckControlFile(FileSystem& files, const SessionFiles& loaded) {
  CheckOutcome outcome;
  std::string& out = outcome.findings;
  out += InterruptedSaveRefusal(files);
  const std::string name = files.NameOnDisk(kControlFileName);
  if (!loaded.controlFile.read) {
    out += "nvman: there is no " + Printable(name) + ": a Save would make one\n";
    return outcome;
  }
  const ControlFileOrigin& origin = loaded.controlFile;
  out += DryRunReport(origin, name);
  std::set<std::size_t> toldLeftOut;
  for (const LeftOutLine& l : origin.leftOut) toldLeftOut.insert(l.number);

  // The file line by line, to tell what the Save does with each.
  const std::string& contents = loaded.controlFileText;
  SettingsRecord reread;
  FileLines lines;
  ParseControlFileNoting(contents, reread, [&lines](const LineUse& use) { lines.Take(use); });
  out += NumberFindings(reread, lines);

  const std::string written = ControlFileBytes(files, reread);
  const std::string rewrites = RewriteFindings(contents, lines, written, toldLeftOut);
  out += rewrites;
  out += LineEndFinding(contents);
  if (rewrites.empty() && origin.leftOut.empty()) out += FirstDifference(contents, written);
  return outcome;
}

}  // namespace nv
