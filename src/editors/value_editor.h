// The path and number editors: the field entry frame run on the value area of
// a setting's line.
#pragma once

#include <string>
#include <string_view>

#include "app/transfer.h"

namespace nv {

struct Program;
struct Setting;
struct SettingsRecord;
class TextField;

// The editor of a settings item of the Path or Number kind.
Transfer SettingValueEditor(Program& program, int item);

// The value the editor hands to the field entry frame: the setting's value
// area without the blanks around it, padded to the value width.
std::string EditableValue(const Setting& setting, const TextField& field);
// Stores a value taken in the field entry frame: a blank value blanks the
// field or keeps only its keyword, as the setting's emptiness rule says.
void StoreValue(const Setting& setting, TextField& field, std::string_view value);
// StoreValue on the setting's field of the record; a point net comes with its
// BOSSNODE line, which goes when the point net is emptied.
void StoreEditedValue(SettingsRecord& record, const Setting& setting, std::string_view value);

}  // namespace nv
