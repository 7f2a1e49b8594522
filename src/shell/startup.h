// Start-up of a session: the command line, the files as LoadSessionFiles reads
// them, the settings record put into the program, the main screen.
#pragma once

#include <optional>
#include <string_view>

#include "config/control_file.h"

namespace nv {

struct Program;

// True when the command line, after leading blanks and turned to upper case,
// is exactly "M".
bool IsMonochromeCommandLine(std::string_view commandLine);

// Start-up up to the main screen: the display mode from the command line,
// then the files as LoadSessionFiles reads them (NVM.CFG created for Front
// Door when missing), the mailer choice and the settings record put into the
// program. Returns the control file as read, for the Save; none when
// QUICKCFG.DAT is missing, after the fatal line has been shown.
std::optional<ControlFileOrigin> StartUp(Program& program, std::string_view commandLine);

// The title screen, the menu bar with item 1 highlighted, and the menu bar's
// keys.
void StartMainScreen(Program& program);

}  // namespace nv
