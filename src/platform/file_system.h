// The files of the program, as the screens and the formats see them. Every
// file is named without a directory and looked up in one directory (the
// current one when the program runs) without regard to letter case, also on
// case-sensitive file systems: "norva.ctl" finds NORVA.CTL. A file that exists
// is read and replaced under the name it already has; a new file gets the name
// as the program spells it. The files of a real directory are
// DirectoryFileSystem's (posix/directory_file_system.h); the tests' own are in
// memory.
//
// Every failure throws FileError, which names the file and says what went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

class FileError : public std::runtime_error {
 public:
  // err: the system's error number behind it, when there is one. what() is
  // "file: reason" as printable text; File() and Reason() are as given.
  FileError(std::string file, std::string reason, int err = 0);
  const std::string& File() const { return file_; }
  const std::string& Reason() const { return reason_; }
  int Errno() const { return errno_; }

 private:
  std::string file_;
  std::string reason_;
  int errno_;
};

// The largest file the program reads: far above any control file, help file or
// BBS configuration, and small enough to hold in memory without a thought.
constexpr std::uint64_t kMaxFileSize = 16u << 20;

// Which file a name stood for at one moment: the same stamp means the same
// file, unchanged (as far as size, modification time and inode tell).
struct FileStamp {
  bool present = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// What the caller knows of the texts a save of the control file handles; the
// file layer reads no control file itself.
struct SaveOptions {
  // True for a text that holds lines the saved file does not carry (written
  // by hand). A backup that holds such lines is never replaced by one that
  // holds none: it is first kept under its name plus ".1", ".2", ...
  std::function<bool(std::string_view text)> holdsLinesLeftOut;
  // What the caller knows of the file as it was read: whether it held such
  // lines. Stands for the old file while that is unchanged since it was read.
  std::optional<bool> asReadHoldsLinesLeftOut;
};

// What a save of the control file did besides replacing it.
struct SaveOutcome {
  // The file's name on disk.
  std::string name;
  // Where the file as it was before the save is kept: a name in the directory
  // (its own name plus ".bak") or a path elsewhere; empty when there was none
  // or none is kept.
  std::string backup;
  // Why the backup is not beside the file, naming the backup's name there
  // ("NORVA.CTL.bak: it is a directory"); empty when it is.
  std::string backupAside;
  // The name under which a backup holding lines Save leaves out was kept
  // before the new backup took its name; empty when there was none.
  std::string handWrittenKept;
  // The file that was replaced, as it was at the moment of the save.
  FileStamp replaced;
  // The new file could not be given the old one's permissions or owner:
  // what it has instead, and why.
  std::string modeNote;
  std::string ownerNote;
  // Written over the old file in place, not atomically, and why.
  bool inPlace = false;
  std::string inPlaceReason;
};

// A save written in place that did not finish: the file may hold part of the
// new text over the old one. Paths are shown as printable text.
struct InterruptedSave {
  std::string file;    // the file's name
  std::string backup;  // where the file as it was is kept
  std::string rescue;  // where the text that was to be saved is kept
  std::string note;    // the note that tells of it
  bool backupThere = false, rescueThere = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True when a file or directory of that name exists.
  virtual bool Exists(std::string_view name) = 0;
  // The whole contents of a file.
  virtual std::string ReadFile(std::string_view name) = 0;
  // size bytes from offset; bytes behind the end of the file read as zero.
  virtual std::string ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) = 0;
  // Replaces the file with contents, or creates it. Safe: the new contents go
  // to a temporary file in the same directory, flushed to disk, which is then
  // renamed over the old file; on any failure the old file stays exactly as it
  // was and no temporary file is left. An existing file that may not be
  // written (no write bit for anyone, or no permission) is refused.
  virtual void ReplaceFile(std::string_view name, std::string_view contents) = 0;
  // Creates an empty file of that name unless one exists.
  virtual void CreateIfMissing(std::string_view name) = 0;

  // ReadFile, and the stamp of the file that was read (files without stamps
  // give an empty one).
  virtual std::string ReadFileAndStamp(std::string_view name, FileStamp& stamp);
  // The stamp of the file of that name now.
  virtual FileStamp StampOf(std::string_view name);
  // The name the file has on disk (the name as given where that is not known).
  virtual std::string NameOnDisk(std::string_view name);
  // The save of the control file: ReplaceFile, keeping the old file as its
  // backup, keeping the new text in a rescue file when the save fails, and
  // writing in place where the directory allows nothing else (see
  // DirectoryFileSystem). Files without these powers only replace the file.
  virtual SaveOutcome SaveKeepingBackup(std::string_view name, std::string_view contents,
                                        const SaveOptions& options = {});
  // Keeps contents, the text a save of the file called name was to write, in
  // a new rescue file and returns its path as printable text; empty where
  // files keep no rescue file. Throws FileError naming the rescue directory
  // when it cannot.
  virtual std::string KeepRescueCopy(std::string_view name, std::string_view contents);
  // The saves of the file called name, written in place, that were cut short
  // and that nobody has settled since. A note of a file since replaced by
  // another, or of one that now holds the old text or the new one whole, is
  // removed on the way.
  virtual std::vector<InterruptedSave> InterruptedSaves(std::string_view name);
};

// Keeps the text of a failed save of the file called name in a rescue file
// and says so for the message: "; the text that was to be saved is in PATH"
// and about, or that it could not be kept either; empty where files keep no
// rescue file.
std::string KeepForRescue(FileSystem& files, std::string_view name, std::string_view contents,
                          std::string_view about = {});

}  // namespace nv
