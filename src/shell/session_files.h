// The files a session stands on, read at its start the same way by every way
// of running the program (the session on the terminal, the dry run, and any
// other that reads or saves the settings without a screen), what is told when
// they are not there or a save was left cut short, and the one Save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "config/control_file.h"
#include "config/nvm_cfg.h"
#include "config/settings_record.h"

namespace nv {

class FileSystem;

struct LoadOptions {
  // A missing NVM.CFG is made for Front Door, as a session's start does; a
  // dry run makes no file.
  bool makeMissingMailerFile = false;
  // The control file's bytes are kept, for what looks at its lines.
  bool keepControlFileText = false;
};

// What the start read, in the order it reads it.
struct SessionFiles {
  // QUICKCFG.DAT is there. When it is not, nothing else is read: there is no
  // session. Its addresses are read where they are shown and at each Save.
  bool hasBbsConfig = false;
  // NVM.CFG was there when the start looked (before one was made).
  bool hadMailerFile = false;
  std::int16_t mailer = kFrontDoor;  // NVM.CFG's choice; Front Door when there was none
  // The settings from the control file: blank, every switch No, when there is none.
  SettingsRecord settings;
  // The control file as read: whether it was there, its stamp and the lines a
  // Save leaves out, for what the Save says and how it keeps the backup.
  ControlFileOrigin controlFile;
  // With keepControlFileText: the control file's bytes as read.
  std::string controlFileText;
};

// Reads the files as a session's start does: whether QUICKCFG.DAT is there,
// then NVM.CFG, then the control file when it is there (any letter case).
// Throws FileError naming a file that cannot be read (or, with
// makeMissingMailerFile, written).
SessionFiles LoadSessionFiles(FileSystem& files, const LoadOptions& options = {});

// The one Save: settings written over the control file with the NODE line
// from QUICKCFG.DAT as it is now, the old file kept as its backup. Returns
// what the Save left out of the file as read and how it went, for standard
// error once the terminal (if any) has been given back. Throws FileError when
// nothing was saved; the text it was to write is then kept in a rescue file.
std::string SaveSettings(FileSystem& files, SettingsRecord& settings, const ControlFileOrigin& asRead);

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

// For a session that a file error ends before its Save: keeps the control
// file a Save would have written from settings in a rescue file, and says so
// for the message ("; nothing was saved: the settings as edited are in PATH
// ..."), or that it could not; empty where files keep no rescue file. Where
// QUICKCFG.DAT cannot be read now, the NODE line is the one last read.
std::string KeepSettingsForRescue(FileSystem& files, SettingsRecord& settings);

}  // namespace nv
