// Placeholder until the value editors land.
#include "editors/value_editor.h"

namespace nv {

Transfer SettingValueEditor(Program&, int) { return {ScreenId::Settings}; }

}  // namespace nv
