// Placeholder until the field entry frame lands.
#include "fields/field_entry.h"

namespace nv {

void FieldEntry(Program&, int) {}

}  // namespace nv
