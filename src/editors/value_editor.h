// The path and number editors: the field entry frame run on the value area of
// a setting's line.
#pragma once

#include "app/transfer.h"

namespace nv {

struct Program;

// The editor of a settings item of the Path or Number kind.
Transfer SettingValueEditor(Program& program, int item);

}  // namespace nv
