// Start-up: the command line, the presence checks, NVM.CFG, the settings record.
#pragma once

#include <string_view>

namespace nv {

struct Program;

// True when the command line, after leading blanks and turned to upper case,
// is exactly "M".
bool IsMonochromeCommandLine(std::string_view commandLine);

// Steps 1 to 8 of start-up; false when QUICKCFG.DAT is missing, after the
// fatal exit has been shown. The main screen is drawn by StartMainScreen.
bool StartUp(Program& program, std::string_view commandLine);

// Steps 9 to 11: the title screen, the menu bar with item 1 highlighted, and
// the user keys of the menu bar.
void StartMainScreen(Program& program);

}  // namespace nv
