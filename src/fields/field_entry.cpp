/*
 * Alternates between a two-line menu and an edit box. The menu loop holds the current value, hands
 * it to the box and keeps what comes back, so a second edit starts from the first one's result.
 * The frame is worked out once, from the caption and the value's width on entry.
 */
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
  // A refused number leaves only the inner loop, so the box is drawn afresh; any other refusal
  // puts the old value back and edits on in the box already drawn.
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
  // A caption of 11 leaves 3, whose half 1.5 goes to 2: left border 38, right border 38 + 12 = 50.
  f.menuColumn = HalfRoundedToEven(14 - captionLength) + 36;
  f.menuWidth = captionLength + 1;
  f.box = {CentredFieldColumn(width) + (number ? 3 : 0), width};
  return f;
}

std::string FieldEntry(Program& p, const Setting& setting, std::string value) {
  const std::string caption = std::string(1, ' ').append(setting.Name()).append(1, ' ');
  const Dialogue d{setting, caption,
                   FrameOfField(static_cast<int>(caption.size()), static_cast<int>(value.size()),
                                setting.kind == SettingKind::Number)};

  const FieldFrame& f = d.frame;
  // Help is brought to the caption's length, so both lines fill the same width.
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
