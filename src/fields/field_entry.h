// The field entry frame: the item/Help menu and the one-line edit box through
// which every path and number setting is changed.
#pragma once

namespace nv {

struct Program;

// Runs the dialogue for settings item (5..8, 10..16) on program.EntryBuffer,
// with program.FieldHelpPage; returns when the operator presses Esc in the
// item/Help menu, EntryBuffer holding the value taken last.
void FieldEntry(Program& program, int item);

}  // namespace nv
