// The files of one directory, on Windows: the FileSystem of the program.
//
// The same rules as the POSIX wing's where the system has them: names are
// found without regard to letter case and kept as they are on disk; only
// regular files are data (a directory or a device under a data file's name
// is refused); no file larger than kMaxFileSize is read; a file is replaced
// by a new one written beside it under a temporary name, flushed to disk and
// moved over it with write-through, so that a failure leaves the old file as
// it was and no temporary file behind. A file with the read-only attribute
// is not replaced. Texts are taken as bytes, CR LF and all.
//
// A save of the control file keeps the old file as its name plus ".bak" (a
// copy of it as the save read it), keeps a backup
// holding lines Save leaves out under a numbered name before one holding
// none takes its name, puts the backup in the rescue directory (%TEMP%) where
// its name beside the file cannot be used, and keeps the new text in a
// rescue file there when the save fails. There is no writing in place: a
// directory where no file may be made is one where no save can be made.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace nv {

// The temporary directory for rescue files: the user's %TEMP% (GetTempPathW).
std::filesystem::path DefaultRescueDirectory();

class WindowsFileSystem : public FileSystem {
 public:
  explicit WindowsFileSystem(std::filesystem::path directory = ".",
                             std::filesystem::path rescueDirectory = DefaultRescueDirectory());
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

  bool Exists(std::string_view name) override;
  std::string ReadFile(std::string_view name) override;
  std::string ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) override;
  // Also removes the temporary files of earlier saves of the same file that
  // were killed before they could clean up: those no process holds open.
  void ReplaceFile(std::string_view name, std::string_view contents) override;
  void CreateIfMissing(std::string_view name) override;
  std::string ReadFileAndStamp(std::string_view name, FileStamp& stamp) override;
  FileStamp StampOf(std::string_view name) override;
  std::string NameOnDisk(std::string_view name) override { return Resolve(name); }
  SaveOutcome SaveKeepingBackup(std::string_view name, std::string_view contents,
                                const SaveOptions& options = {}) override;
  std::string KeepRescueCopy(std::string_view name, std::string_view contents) override;

  // The name the file has on disk: the entry that matches case-blind, or the
  // name as given when there is none.
  std::string Resolve(std::string_view name) const;
  const std::filesystem::path& Directory() const { return directory_; }

 private:
  std::wstring PathOf(const std::string& shown) const;
  std::string Read(const std::string& shown, FileStamp* stamp);
  // Writes contents to a new file in folder, flushed; returns its full path.
  std::wstring WriteTemp(const std::string& shown, const std::wstring& folder, const std::string& prefix,
                         std::string_view contents, bool keepOpen = false);
  void RemoveStaleTemps(const std::string& shown);
  void MoveOver(const std::string& shown, const std::wstring& from, const std::wstring& to);
  // Makes the backup beside the file; empty, or why it could not be.
  std::string BackupBeside(const std::string& shown, std::string_view old, bool oldHoldsLinesLeftOut,
                           const SaveOptions& options, SaveOutcome& out);
  SaveOutcome Save(const std::string& shown, std::string_view contents, const SaveOptions& options);

  std::filesystem::path directory_;
  std::filesystem::path rescueDirectory_;
  // The stamp of each file as it was last read or written, by name on disk
  // in upper case.
  std::map<std::string, FileStamp> read_;
};

}  // namespace nv
