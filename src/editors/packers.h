// The archive statements menu and the packers list editor.
#pragma once

#include "app/transfer.h"

namespace nv {

struct Program;

Transfer ArchiveStatementsMenu(Program& program);
Transfer PackersMenu(Program& program);

}  // namespace nv
