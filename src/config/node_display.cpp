// Placeholder until the node display lands.
#include "config/node_display.h"

namespace nv {

Transfer ShowNodeAddresses(Program&) { return {ScreenId::Settings}; }

void PrintAddressField(Program&, std::string_view, int) {}

}  // namespace nv
