#include "fields/field_entry.h"

#include <string>
#include <utility>
#include <vector>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/edit_rules.h"
#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "fields/help.h"

namespace nv {
namespace {

constexpr int kHelpTopRow = 6;

// What the dialogue of one setting needs besides the program.
struct Dialogue {
  const Setting& setting;
  std::string caption;
  FieldFrame frame;
};

// The edit box: runs until a value is taken, and returns it.
std::string EditValue(Program& p, const Dialogue& d, const std::string& value) {
  const EditBox& box = d.frame.box;
  const std::string_view allowed = TypedCharacters(d.setting);
  for (;;) {
    DrawEditBox(p, box);
    std::string text = value;
    for (;;) {
      EditUntilEscOrEnter(p, box, allowed, text);
      TakenText taken = TakeEditedText(d.setting, value, text);
      if (taken.outcome == TakenText::Outcome::Taken) return std::move(taken.text);
      if (taken.outcome == TakenText::Outcome::NumberRefused) break;  // the box starts again
      text = value;
    }
  }
}

}  // namespace

FieldFrame FrameOfField(int captionLength, int width, bool number) {
  FieldFrame f{};
  f.menuColumn = HalfRoundedToEven(14 - captionLength) + 36;
  f.menuWidth = captionLength + 1;
  f.box = {CentredFieldColumn(width) + (number ? 3 : 0), width};
  return f;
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

std::string FieldEntry(Program& p, const Setting& setting, std::string value) {
  const std::string caption = " " + std::string(setting.Name()) + " ";
  const Dialogue d{setting, caption,
                   FrameOfField(static_cast<int>(caption.size()), static_cast<int>(value.size()),
                                setting.kind == SettingKind::Number)};

  const FieldFrame& f = d.frame;
  const std::vector<std::string> items = {d.caption, CutOrPad(" Help", d.caption.size())};
  for (;;) {
    RestoreMainScreen(p, kNorvaItem);
    switch (PickFromHangingList(p, {f.menuColumn, 5, f.menuColumn + f.menuWidth, f.menuColumn}, items)) {
      case 0: return value;
      case 2: ShowHelpAndWait(p, setting.helpPage, kHelpTopRow); break;
      default: value = EditValue(p, d, value); break;
    }
  }
}

}  // namespace nv
