#include "shell/dry_run.h"

#include <cstring>
#include <string>
#include <utility>

#include "config/control_file.h"
#include "config/save_report.h"
#include "platform/file_system.h"
#include "platform/printable.h"
#include "shell/session_files.h"

namespace nv {

int PrintDryRun(FileSystem& files, TextOut& out, TextOut& err, const std::filesystem::path& directory,
                const std::optional<CharsetChoice>& terminal) {
  return TellingFailures(err, [&] {
    // NVM.CFG is read only for its errors: the mailer does not change what a
    // Save writes.
    SessionFiles loaded = LoadSessionFiles(files);
    if (!loaded.hasBbsConfig) {
      err << MissingBbsConfigLine() << "\n" << LookedForBbsConfigLine(directory);
      return 1;
    }
    // A write in place cut short may have left the file torn: what follows is
    // made from it, so the sysop is told where the two whole texts are.
    err << InterruptedSaveRefusal(files);
    return PrintSaveOf(files, loaded, out, err, terminal);
  });
}

int PrintSaveOf(FileSystem& files, SessionFiles& loaded, TextOut& out, TextOut& err,
                const std::optional<CharsetChoice>& terminal) {
  std::string text = ControlFileBytes(files, loaded.settings);
  if (terminal) {
    // Every line a Save writes ends with CR LF.
    std::string shown;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      shown += ShownOnTerminal(std::string_view(text).substr(start, end - start), *terminal) + "\r\n";
      start = end + 2;
    }
    text = std::move(shown);
  }
  if (const int status = WriteOutput(out, err, text)) return status;
  err << DryRunReport(loaded.controlFile, files.NameOnDisk(kControlFileName));
  return 0;
}

int WriteOutput(TextOut& out, TextOut& err, std::string_view text) {
  out << text;
  out.Flush();
  if (!out.Failed()) return 0;
  const int reason = out.Error();
  err << "nvman: standard output could not be written"
      << (reason != 0 ? " (" + std::string(std::strerror(reason)) + ")" : std::string()) << "\n";
  return 1;
}

int TellingFailures(TextOut& err, const std::function<int()>& body) {
  try {
    return body();
  } catch (const FileError& e) {
    err << "nvman: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "nvman: " << ErrorText(e) << "\n";
    return 1;
  }
}

}  // namespace nv
