// Placeholder until the switches land.
#include "editors/switches.h"

namespace nv {

Transfer YesNoSwitch(Program&, int) { return {ScreenId::Settings}; }

}  // namespace nv
