/*
 * Runs the field entry dialogue for one path or number setting and stores what it returns; each
 * way out leads back to the settings screen.
 */
#include "editors/value_editor.h"

#include "app/program.h"
#include "config/edit_rules.h"
#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "fields/field_entry.h"

namespace nv {
namespace {

bool IsValueSetting(int item) {
  // Items count from 1, so kSettings.size() is itself a valid item; the range must hold before
  // SettingOfItem is asked.
  if (item < 1 || item > static_cast<int>(kSettings.size())) return false;
  const SettingKind kind = SettingOfItem(item).kind;
  return kind == SettingKind::Path || kind == SettingKind::Number;
}

}  // namespace

Transfer SettingValueEditor(Program& p, int item) {
  if (!IsValueSetting(item)) return {ScreenId::Settings};
  const Setting& setting = SettingOfItem(item);
  if (BelongsToMailer(setting, p.MailerChoice)) return {ScreenId::Settings};

  const std::string value = FieldEntry(p, setting, EditableValue(setting, p.Settings.*(setting.field)));
  StoreEditedValue(p.Settings, setting, value);
  return {ScreenId::Settings};
}

}  // namespace nv
