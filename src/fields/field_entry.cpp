#include "fields/field_entry.h"

#include <string>

#include "app/main_screen.h"
#include "app/program.h"
#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "fields/help.h"
#include "platform/text_screen.h"
#include "screen/attr.h"
#include "screen/box.h"
#include "screen/edit_line.h"
#include "screen/pick_menu.h"

namespace nv {
namespace {

constexpr int kPointNetItem = 5;
constexpr int kPacketSizeItem = 7;
constexpr int kFirstKeptItem = 12;  // items 12..16 may not be emptied

constexpr std::int32_t kPointNetMax = 32767;
constexpr std::int32_t kPacketSizeMax = 999;

constexpr std::string_view kPathChars =
    "0123456789abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ:\\";
constexpr std::string_view kDigits = "0123456789";

constexpr int kEscResult = 0;
constexpr int kEnterResult = 1;
constexpr int kHelpTopRow = 6;

// What the dialogue of one setting needs besides the program.
struct Dialogue {
  std::string caption;
  FieldFrame frame;
  bool number;
  std::int32_t max;  // for numbers
  bool mayBeEmpty;
};

void DrawEditBox(Program& p, const Dialogue& d) {
  const FieldFrame& f = d.frame;
  RestoreMainScreen(p, kNorvaItem);
  DrawBox(p.screen, 2, f.fieldColumn - 2, 4, f.boxRight, 2, p.Colours.BoxAttr, p.Colours.ShadowAttr, 0);
  DrawJunction(p, 2, f.fieldColumn - 2);
  DrawJunction(p, 2, f.boxRight);
  // The cells on either side of the value field take the field's colours.
  if (p.MonoMode) {
    p.screen.SetForeground(15);
  } else {
    p.screen.SetColour(15, 1);
  }
  p.screen.Locate(3, f.fieldColumn - 1);
  p.screen.Print(" ");
  p.screen.Locate(3, f.boxRight - 1);
  p.screen.Print(" ");
}

// Edits until Esc or Enter; the text keeps every change.
void EditUntilEscOrEnter(Program& p, const Dialogue& d, std::string& text) {
  const std::string_view allowed = d.number ? kDigits : kPathChars;
  const auto attr = static_cast<std::uint8_t>(MakeAttr(1, 15));
  for (;;) {
    const int result = EditLine(p.screen, p.keyboard, allowed, text, 3, d.frame.fieldColumn, attr, 0, 0);
    if (result == kEscResult || result == kEnterResult) return;
  }
}

// The edit box: runs until a value is taken into the EntryBuffer.
void EditValue(Program& p, const Dialogue& d) {
  const std::size_t width = p.EntryBuffer.size();
  for (;;) {
    DrawEditBox(p, d);
    std::string text = p.EntryBuffer;
    bool thrownAway = false;
    while (!thrownAway) {
      EditUntilEscOrEnter(p, d, text);
      if (!HasNonBlank(text)) {
        // A setting that may be emptied is; the others get their value back.
        // When there is none to give back the setting simply stays empty,
        // rather than holding the operator in the box until something is typed.
        if (d.mayBeEmpty || !HasNonBlank(p.EntryBuffer)) {
          p.EntryBuffer = text;
          return;
        }
        text = p.EntryBuffer;
        continue;
      }
      if (d.number) {
        const std::optional<std::int32_t> value = ReadFieldNumber(text, d.max);
        if (!value) {
          thrownAway = true;  // the box starts again with the previous value
          continue;
        }
        if (*value == 0) text = CutOrPad("0", width);
      }
      p.EntryBuffer = text;
      return;
    }
  }
}

}  // namespace

int HalfRoundedToEven(int n) {
  const int q = n / 2;  // truncated toward zero
  const int r = n % 2;  // -1, 0 or 1
  if (r == 0) return q;
  // Exactly halfway between q and q + r: take the even one.
  return q % 2 == 0 ? q : q + r;
}

FieldFrame FrameOfField(int captionLength, int width, bool number) {
  FieldFrame f{};
  f.menuColumn = HalfRoundedToEven(14 - captionLength) + 36;
  f.menuWidth = captionLength + 1;
  f.fieldColumn = HalfRoundedToEven(37 - width) + 22 + (number ? 3 : 0);
  f.boxRight = width + f.fieldColumn + 1;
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

void FieldEntry(Program& p, int item) {
  Dialogue d;
  d.caption = std::string(TrimRight(SettingsMenuItem(item))) + " ";
  d.number = item == kPointNetItem || item == kPacketSizeItem;
  d.max = item == kPacketSizeItem ? kPacketSizeMax : kPointNetMax;
  d.mayBeEmpty = item < kFirstKeptItem;
  d.frame = FrameOfField(static_cast<int>(d.caption.size()), static_cast<int>(p.EntryBuffer.size()), d.number);

  const FieldFrame& f = d.frame;
  for (;;) {
    RestoreMainScreen(p, kNorvaItem);
    p.MenuItems[1] = d.caption;
    p.MenuItems[2] = CutOrPad(" Help", d.caption.size());
    p.SetColourScheme();
    const ColourScheme& c = p.Colours;
    const int right = f.menuColumn + f.menuWidth;
    DrawBox(p.screen, 2, f.menuColumn, 5, right, 2, c.BoxAttr, c.ShadowAttr, 0);
    DrawJunction(p, 2, f.menuColumn);
    DrawJunction(p, 2, right);
    const int choice = PickMenu(p.screen, p.keyboard, 2, &p.MenuItems[1], 2, f.menuColumn, c.ListTextAttr,
                                c.ListFirstCharAttr, c.ListBarAttr, 0);
    if (choice == 0) return;
    if (choice == 2) {
      ShowHelp(p, p.FieldHelpPage, kHelpTopRow);
      WaitForKey(p);
      continue;
    }
    EditValue(p, d);
  }
}

}  // namespace nv
