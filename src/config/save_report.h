// What a Save leaves out of the control file as it was read (the lines that
// config/lines_left_out.h finds), told on standard error once the terminal
// has been given back. Also told: that someone else changed the file since it
// was read (the backup holds that version), where the backup went when it
// could not be made beside the file, an older backup kept under a numbered
// name, permissions or an owner the new file could not be given, and that a
// save was written in place, not atomically.
#pragma once

#include <string>

#include "config/control_file.h"
#include "platform/file_system.h"

namespace nv {

// The report after a Save: empty when nothing was left out, nothing changed
// under the program and the save was atomic.
std::string SaveReport(const ControlFileOrigin& origin, const SaveOutcome& outcome);
// The report of a dry run of a Save of the file called name.
std::string DryRunReport(const ControlFileOrigin& origin, const std::string& name);

}  // namespace nv
