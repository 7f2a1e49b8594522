#include "shell/dry_run.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "config/control_file.h"
#include "config/save_report.h"
#include "platform/file_system.h"
#include "shell/run.h"
#include "shell/session_files.h"
#include "shell/startup.h"

namespace nv {

int PrintDryRun(FileSystem& files, std::ostream& out, std::ostream& err, const std::filesystem::path& directory) {
  try {
    // NVM.CFG is read only for its errors: the mailer does not change what a
    // Save writes.
    SessionFiles loaded = LoadSessionFiles(files);
    if (!loaded.hasBbsConfig) {
      err << MissingBbsConfigLine() << "\n" << LookedForBbsConfigLine(directory);
      return 1;
    }
    const std::string bytes = ControlFileBytes(files, loaded.settings);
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
    err << DryRunReport(loaded.controlFile, files.NameOnDisk(kControlFileName));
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
