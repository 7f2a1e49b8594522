// The settings of the settings menu, items 1..16.
#pragma once

#include <string>

namespace nv {

// The settings menu's item texts, 1..16 (entry 0 unused).
const std::string& SettingsMenuItem(int item);

}  // namespace nv
