// The help pages built into nvman: nv_man.hlp compiled from help/nv_man.txt at
// build time, shown where neither the data directory nor the installation has
// a help file.
#pragma once

#include <string_view>

namespace nv {

std::string_view BuiltInHelpFile();

}  // namespace nv
