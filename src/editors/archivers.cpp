// Placeholder until the archiver editors land.
#include "editors/archivers.h"

namespace nv {

Transfer ArchiverSelection(Program&) { return {ScreenId::ArchiveStatements}; }
Transfer ArcCommandEditor(Program&) { return {ScreenId::ArchiveStatements}; }

}  // namespace nv
