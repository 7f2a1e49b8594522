// The Yes/No switches LOCK, ZONESTRIP and USELOG.
#pragma once

#include "app/transfer.h"

namespace nv {

struct Program;

// The switch screen of settings item 2 (Lock), 4 (ZoneStrip) or 9 (UseLog).
Transfer YesNoSwitch(Program& program, int item);

}  // namespace nv
