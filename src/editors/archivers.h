// The archiver selection (the ARCHIVER line) and the archive commands (the
// seven unpack lines).
#pragma once

#include "app/transfer.h"

namespace nv {

struct Program;

Transfer ArchiverSelection(Program& program);
Transfer ArcCommandEditor(Program& program);

}  // namespace nv
