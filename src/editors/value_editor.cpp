/*
 * Takes the text of one path or number setting out of the settings record, runs it through
 * FieldEntry and writes the result back to the same field, then returns to the settings menu.
 */
#include "editors/value_editor.h"

#include "app/program.h"
#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "fields/field_entry.h"

namespace nv {
namespace {

bool IsValueSetting(int item) {
  if (item < 1 || item > static_cast<int>(kSettings.size())) return false;
  const SettingKind kind = SettingOfItem(item).kind;
  return kind == SettingKind::Path || kind == SettingKind::Number;
}

}  // namespace

std::string EditableValue(const Setting& setting, const TextField& field) {
  // FieldEntry takes its field width from this string's length, so the padding keeps a short or
  // empty value from shrinking the edit box.
  return CutOrPad(Trim(field.ValueArea(setting.keyword.size())), setting.ValueWidth());
}

void StoreValue(const Setting& setting, TextField& field, std::string_view value) {
  const std::size_t k = setting.keyword.size();
  if (HasNonBlank(value)) {
    field.StoreValueArea(k, value);
  } else if (setting.whenEmpty == WhenEmpty::Blank) {
    field.Clear();
  } else {
    field.StoreValueArea(k, "");
  }
}

void StoreEditedValue(SettingsRecord& record, const Setting& setting, std::string_view value) {
  StoreValue(setting, record.*(setting.field), value);
  if (setting.item == kPointNetItem) {
    if (HasNonBlank(value)) {
      record.BossNode.Assign("BOSSNODE");
    } else {
      record.BossNode.Clear();
    }
  }
}

Transfer SettingValueEditor(Program& p, int item) {
  if (!IsValueSetting(item)) return {ScreenId::Settings};
  const Setting& setting = SettingOfItem(item);
  if (BelongsToMailer(setting, p.MailerChoice)) return {ScreenId::Settings};

  // When nothing was taken, FieldEntry returns the value it was given, so the store below runs
  // however the dialogue ends.
  const std::string value = FieldEntry(p, setting, EditableValue(setting, p.Settings.*(setting.field)));
  StoreEditedValue(p.Settings, setting, value);
  return {ScreenId::Settings};
}

}  // namespace nv
