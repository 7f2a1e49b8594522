// The Yes/No switches of the settings menu.
#pragma once

#include "app/transfer.h"

namespace nv {

struct Program;

// The switch screen of a settings item of the Switch kind.
Transfer YesNoSwitch(Program& program, int item);

}  // namespace nv
