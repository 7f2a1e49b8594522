#include "shell/dry_run.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "config/control_file.h"
#include "config/nvm_cfg.h"
#include "config/save_report.h"
#include "config/settings_record.h"
#include "platform/file_system.h"
#include "shell/run.h"
#include "shell/startup.h"

namespace nv {

int PrintDryRun(FileSystem& files, std::ostream& out, std::ostream& err, const std::filesystem::path& directory) {
  try {
    if (!HasBbsConfig(files)) {
      err << MissingBbsConfigLine() << "\n" << LookedForBbsConfigLine(directory);
      return 1;
    }
    // Read only for its errors: the mailer does not change what a Save writes.
    if (files.Exists("NVM.CFG")) (void)ReadMailerChoice(files);
    SettingsRecord record;
    record.BlankTextFields();
    record.DeriveStates();
    ControlFileOrigin origin;
    if (files.Exists("NORVA.CTL")) ReadControlFileNoting(files, record, origin);
    const std::string bytes = ControlFileBytes(files, record);
    // The stream's failed write leaves its reason in errno.
    errno = 0;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      const int reason = errno;
      err << "nvman: standard output could not be written"
          << (reason != 0 ? " (" + std::string(std::strerror(reason)) + ")" : std::string()) << "\n";
      return 1;
    }
    err << DryRunReport(origin, files.NameOnDisk(kControlFileName));
    return 0;
  } catch (const FileError& e) {
    err << "nvman: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "nvman: " << ErrorText(e) << "\n";
    return 1;
  }
}

}  // namespace nv
