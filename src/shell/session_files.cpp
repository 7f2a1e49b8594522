#include "shell/session_files.h"

#include <optional>

#include "config/control_file.h"
#include "config/save_report.h"
#include "platform/file_system.h"
#include "shell/startup.h"

namespace nv {

SessionFiles LoadSessionFiles(FileSystem& files, const LoadOptions& options) {
  SessionFiles loaded;
  loaded.hasBbsConfig = HasBbsConfig(files);
  if (!loaded.hasBbsConfig) return loaded;

  loaded.hadMailerFile = files.Exists("NVM.CFG");
  if (loaded.hadMailerFile) {
    loaded.mailer = ReadMailerChoice(files);
  } else if (options.makeMissingMailerFile) {
    WriteMailerChoice(files, loaded.mailer);
  }

  if (files.Exists("NORVA.CTL")) ReadControlFileNoting(files, loaded.settings, loaded.controlFile);
  return loaded;
}

std::string SaveSettings(FileSystem& files, SettingsRecord& settings, const ControlFileOrigin& asRead) {
  // Whether the file as read held lines a Save leaves out is known from its
  // reading, as long as it has not changed since.
  const std::optional<bool> heldLinesLeftOut =
      asRead.read ? std::optional<bool>(!asRead.leftOut.empty()) : std::nullopt;
  return SaveReport(asRead, WriteControlFile(files, settings, heldLinesLeftOut));
}

std::string KeepSettingsForRescue(FileSystem& files, SettingsRecord& settings) {
  const std::string name = files.NameOnDisk(kControlFileName);
  std::string text, node;
  try {
    text = ControlFileBytes(files, settings);
  } catch (const FileError&) {
    const bool fromBbs = settings.AddressTable.fromFile;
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
