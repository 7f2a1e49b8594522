#include "shell/session_files.h"

#include <optional>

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

  if (files.Exists("NORVA.CTL")) {
    ReadControlFileNoting(files, loaded.settings, loaded.controlFile,
                          options.keepControlFileText ? &loaded.controlFileText : nullptr);
  }
  return loaded;
}

std::string SaveSettings(FileSystem& files, SettingsRecord& settings, const ControlFileOrigin& asRead) {
  // Whether the file as read held lines a Save leaves out is known from its
  // reading, as long as it has not changed since.
  const std::optional<bool> heldLinesLeftOut =
      asRead.read ? std::optional<bool>(!asRead.leftOut.empty()) : std::nullopt;
  return SaveReport(asRead, WriteControlFile(files, settings, heldLinesLeftOut));
}

}  // namespace nv
