/*
 * Gives file systems without stamps, backups or rescue files their fallbacks. Reading and saving
 * go through the derived class's ReadFile and ReplaceFile, and the other defaults answer empty or
 * echo the name. KeepForRescue turns a rescue attempt into a tail for an error message.
 */
#include "platform/file_system.h"

#include "platform/printable.h"

namespace nv {

// ---- errors, and what every file system offers ------------------------------

// The message may name outside files (a name of the directory, TMPDIR): shown
// as printable text.
FileError::FileError(std::string file, std::string reason, int err)
    : std::runtime_error(Printable(file + ": " + reason)),
      file_(std::move(file)),
      reason_(std::move(reason)),
      errno_(err) {}

std::string FileSystem::ReadFileAndStamp(std::string_view name, FileStamp& stamp) {
  // Cleared first, so a stamp from an earlier read does not survive when ReadFile throws.
  stamp = {};
  return ReadFile(name);
}

FileStamp FileSystem::StampOf(std::string_view) { return {}; }

std::string FileSystem::NameOnDisk(std::string_view name) { return std::string(name); }

SaveOutcome FileSystem::SaveKeepingBackup(std::string_view name, std::string_view contents, const SaveOptions&) {
  ReplaceFile(name, contents);
  SaveOutcome out;
  out.name = name;
  return out;
}

std::string FileSystem::KeepRescueCopy(std::string_view, std::string_view) { return {}; }

std::vector<InterruptedSave> FileSystem::InterruptedSaves(std::string_view) { return {}; }

std::string KeepForRescue(FileSystem& files, std::string_view name, std::string_view contents,
                          std::string_view about) {
  // A FileError becomes text here, so it cannot displace the save failure being reported; other
  // exceptions still pass through.
  try {
    const std::string path = files.KeepRescueCopy(name, contents);
    return path.empty() ? std::string() : "; the text that was to be saved is in " + path + std::string(about);
  } catch (const FileError& r) {
    return "; the text that was to be saved could not be kept in " + r.File() + " either (" + r.Reason() + ")";
  }
}

}  // namespace nv
