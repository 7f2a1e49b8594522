/*
 * Reads a session's files, writes the settings back, and words the messages for a missing
 * QUICKCFG.DAT, an interrupted save and a session ended by an error. The ControlFileOrigin that
 * LoadSessionFiles fills goes back into SaveSettings, which judges from it what the old file held.
 * Loading and saving let a FileError through to the caller, while InterruptedSaveRefusal and
 * KeepSettingsForRescue catch it around their main file work and answer with text.
 */
#include "shell/session_files.h"

#include <optional>
#include <string_view>
#include <vector>

#include "config/control_file.h"
#include "config/save_report.h"
#include "platform/file_probe.h"
#include "platform/file_system.h"
#include "platform/printable.h"
#include "shell/command_line.h"

namespace nv {
namespace {

constexpr std::string_view kBbsConfigName = "QUICKCFG.DAT";

}  // namespace

SessionFiles LoadSessionFiles(FileSystem& files, const LoadOptions& options) {
  SessionFiles loaded;
  loaded.hasBbsConfig = HasBbsConfig(files);
  // Returning here also keeps a start in the wrong directory from leaving a new NVM.CFG there.
  if (!loaded.hasBbsConfig) return loaded;

  loaded.hadMailerFile = files.Exists("NVM.CFG");
  if (loaded.hadMailerFile) {
    loaded.mailer = ReadMailerChoice(files);
  } else if (options.makeMissingMailerFile) {
    // The mailer still has its default, kFrontDoor, and that is what is written. hadMailerFile
    // stays false although the file now exists.
    WriteMailerChoice(files, loaded.mailer);
  }

  if (files.Exists("NORVA.CTL")) {
    ReadControlFileNoting(files, loaded.settings, loaded.controlFile,
                          options.keepControlFileText ? &loaded.controlFileText : nullptr);
  }
  return loaded;
}

// The optional keeps "not known" apart from "none": two lines left out give true, an empty list
// gives false, and a control file that was not read gives nullopt.
std::string SaveSettings(FileSystem& files, SettingsRecord& settings, const ControlFileOrigin& asRead) {
  // Whether the file as read held lines a Save leaves out is known from its
  // reading, as long as it has not changed since.
  const std::optional<bool> heldLinesLeftOut =
      asRead.read ? std::optional<bool>(!asRead.leftOut.empty()) : std::nullopt;
  return SaveReport(asRead, WriteControlFile(files, settings, heldLinesLeftOut));
}

std::string MissingBbsConfigLine() { return std::string(kBbsConfigName) + " is missing!"; }

// The name goes over with a NUL as its last character, added by hand because a string_view carries
// none. Any result but 0 counts as not there.
bool HasBbsConfig(FileSystem& files) { return ProbeFile(files, std::string(kBbsConfigName) + '\0') == 0; }

std::string LookedForBbsConfigLine(const std::filesystem::path& directory) {
  return "nvman: looked for it in " + Printable(directory.string()) + " (--dir DIR names another directory)\n";
}

std::string InterruptedSaveRefusal(FileSystem& files) {
  std::vector<InterruptedSave> saves;
  try {
    saves = files.InterruptedSaves(kControlFileName);
  } catch (const FileError&) {
    return {};  // the start that follows tells what is wrong with the directory
  }
  std::string out;
  // Each save adds three lines, and an empty list leaves the text empty, which lets the start go
  // on. The backup and the rescue copy are marked separately, as either may be gone.
  for (const InterruptedSave& s : saves) {
    auto where = [](const std::string& path, bool there) { return path + (there ? "" : " (no longer there)"); };
    out += "nvman: " + s.file + ": a save that wrote it in place was interrupted, so it may hold the new text only "
           "in part\n"
           "nvman: the file as it was is in " + where(s.backup, s.backupThere) +
           ", the text that was to be saved is in " + where(s.rescue, s.rescueThere) +
           "\n"
           "nvman: copy the one to keep over " + s.file + " and start nvman again, or start it with " +
           kIgnoreInterruptedSaveOption + " to edit " + s.file + " as it is (" + s.note +
           " tells of the interrupted save until a Save replaces the file)\n";
  }
  return out;
}

// Building the text and keeping it are tried separately, so that an unreadable file in the first
// step still leaves a text for the second. node stays empty unless the fallback was used.
std::string KeepSettingsForRescue(FileSystem& files, SettingsRecord& settings) {
  const std::string name = files.NameOnDisk(kControlFileName);
  std::string text, node;
  try {
    text = ControlFileBytes(files, settings);
  } catch (const FileError&) {
    const bool fromBbs = settings.AddressTable.fromFile;
    // This changes the caller's record: FormatControlFile takes the NODE line from it. Addresses
    // that did not come from the file leave NodeLine as it was.
    if (fromBbs) settings.NodeLine.Assign(BuildNodeLine(settings.AddressTable));
    node = ", with the NODE line of " + (fromBbs ? std::string("QUICKCFG.DAT as nvman last read it")
                                                 : name + " as nvman read it");
    text = FormatControlFile(settings);
  }
  try {
    const std::string path = files.KeepRescueCopy(kControlFileName, text);
    if (path.empty()) return {};
    return "; nothing was saved: the settings as edited are in " + path + ", as a Save would have written " +
           name + node;
  } catch (const FileError& r) {
    return "; nothing was saved, and the settings as edited could not be kept in " + r.File() + " either (" +
           r.Reason() + ")";
  }
}

}  // namespace nv
