// Start-up: the command line, the presence checks, NVM.CFG, the settings record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/control_file.h"

namespace nv {

class FileSystem;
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

// The fatal line of a missing QUICKCFG.DAT, shown on the screen and left for
// the terminal after the program ends.
std::string MissingBbsConfigLine();
// Whether QUICKCFG.DAT, which start-up needs, is there.
bool HasBbsConfig(FileSystem& files);
// The line after the fatal line, on standard error: where QUICKCFG.DAT was
// looked for: the directory as given (the caller gives it in full), as
// printable text.
std::string LookedForBbsConfigLine(const std::filesystem::path& directory);

// What a start says when a save that wrote the control file in place was cut
// short and nobody has settled it since (see FileSystem::InterruptedSaves):
// the file, where its old and its new text are, and what to do. Empty when
// there is none. The program then ends before the terminal is taken, unless
// the command line says to go on.
std::string InterruptedSaveRefusal(FileSystem& files);

// The title screen, the menu bar with item 1 highlighted, and the menu bar's
// keys.
void StartMainScreen(Program& program);

}  // namespace nv
