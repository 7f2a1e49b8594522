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

Transfer SettingValueEditor(Program& p, int item) {
  if (!IsValueSetting(item)) return {ScreenId::Settings};
  const Setting& setting = SettingOfItem(item);
  if (BelongsToMailer(setting, p.MailerChoice)) return {ScreenId::Settings};

  TextField& field = p.Settings.*(setting.field);
  const std::string value = FieldEntry(p, setting, EditableValue(setting, field));
  StoreValue(setting, field, value);
  // A point net comes with its boss node line.
  if (item == kPointNetItem) {
    if (HasNonBlank(value)) {
      p.Settings.BossNode.Assign("BOSSNODE");
    } else {
      p.Settings.BossNode.Clear();
    }
  }
  return {ScreenId::Settings};
}

}  // namespace nv
