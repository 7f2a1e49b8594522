// Placeholder until the help viewer lands.
#include "fields/help.h"

namespace nv {

void ShowHelp(Program&, int, int) {}

}  // namespace nv
