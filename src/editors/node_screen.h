// The node address display: the eleven addresses of the BBS configuration.
#pragma once

#include <string_view>

#include "app/transfer.h"

namespace nv {

struct Program;

Transfer ShowNodeAddresses(Program& program);
// One labelled number at the cursor: the label in 11, the number as "##### " in 15.
void PrintAddressField(Program& program, std::string_view label, int number);

}  // namespace nv
