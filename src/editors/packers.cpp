// Placeholder until the packers editor lands.
#include "editors/packers.h"

namespace nv {

Transfer ArchiveStatementsMenu(Program&) { return {ScreenId::Settings}; }
Transfer PackersMenu(Program&) { return {ScreenId::ArchiveStatements}; }

}  // namespace nv
