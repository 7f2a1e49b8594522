#include "config/lines_left_out.h"

#include <algorithm>
#include <utility>

#include "config/settings_catalogue.h"
#include "config/text_field.h"

namespace nv {
namespace {

// Whether something follows the keyword in the line's key: what the writer,
// which writes the bare keyword, does not carry.
bool HasTextAfterKeyword(std::string_view raw, std::string_view keyword) {
  return LineKey(raw).size() > keyword.size();
}

// Why a line stored in its field is not carried whole: what the field keeps of
// it (the value area behind the keyword, for the settings edited as a value;
// the whole line for the others); empty when only blanks were cut, which the
// field pads with anyway.
std::string CutWhy(const LineUse& u, const Setting* setting, std::string_view stored) {
  const std::size_t width = u.field ? u.field->Width() : 0;
  if (stored.size() <= width || !HasNonBlank(stored.substr(width))) return {};
  if (setting && (setting->kind == SettingKind::Path || setting->kind == SettingKind::Number)) {
    return "its value cut to " + std::to_string(setting->ValueWidth()) + " characters";
  }
  return "cut to " + std::to_string(width) + " characters";
}

}  // namespace

std::string_view VisibleText(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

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
      const std::string_view text = VisibleText(u.raw);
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

}  // namespace nv
