#include "fields/field_entry.h"

#include <string>
#include <vector>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "fields/help.h"

namespace nv {
namespace {

constexpr std::string_view kPathChars =
    "0123456789abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ:\\";
constexpr std::string_view kDigits = "0123456789";

constexpr int kHelpTopRow = 6;

// What the dialogue of one setting needs besides the program.
struct Dialogue {
  std::string caption;
  FieldFrame frame;
  bool number;
  std::int32_t max;  // for numbers
  bool mayBeEmpty;
};

// The edit box: runs until a value is taken, and returns it.
std::string EditValue(Program& p, const Dialogue& d, const std::string& value) {
  const EditBox& box = d.frame.box;
  const std::string_view allowed = d.number ? kDigits : kPathChars;
  for (;;) {
    DrawEditBox(p, box);
    std::string text = value;
    bool thrownAway = false;
    while (!thrownAway) {
      EditUntilEscOrEnter(p, box, allowed, text);
      if (!HasNonBlank(text)) {
        // A setting that may be emptied is; the others get their value back.
        // When there is none to give back the setting simply stays empty,
        // rather than holding the operator in the box until something is typed.
        if (d.mayBeEmpty || !HasNonBlank(value)) return text;
        text = value;
        continue;
      }
      if (d.number) {
        const std::optional<std::int32_t> number = ReadFieldNumber(text, d.max);
        if (!number) {
          thrownAway = true;  // the box starts again with the previous value
          continue;
        }
        if (*number == 0) text = CutOrPad("0", value.size());
      }
      return text;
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
  Dialogue d;
  d.caption = " " + std::string(setting.Name()) + " ";
  d.number = setting.kind == SettingKind::Number;
  d.max = setting.max;
  d.mayBeEmpty = setting.whenEmpty == WhenEmpty::Blank;
  d.frame = FrameOfField(static_cast<int>(d.caption.size()), static_cast<int>(value.size()), d.number);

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
