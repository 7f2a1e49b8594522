// The path and value editors: one procedure run with the constants of a row.
#pragma once

#include "app/transfer.h"

namespace nv {

struct Program;

// The editor of settings item 5..8 or 10..16.
Transfer SettingValueEditor(Program& program, int item);

}  // namespace nv
