// The files of the program. Every file is named without a directory and looked
// up in one directory (the current one when the program runs) without regard to
// letter case, also on case-sensitive file systems: "norva.ctl" finds NORVA.CTL.
// A file that exists is read and replaced under the name it already has; a new
// file gets the name as the program spells it.
//
// Only regular files are data: a FIFO, a device, a socket or a directory under
// a data file's name (also at the end of a symlink) is refused by name and
// never opened for writing or replaced; a symlink to a regular file is read and
// written through. No file larger than kMaxFileSize is read.
//
// Every failure throws FileError, which names the file and says what went wrong.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// What a save of the control file did besides replacing it.
struct SaveOutcome {
  // The file's name on disk.
  std::string name;
  // Where the file as it was before the save is kept: a name in the directory
  // (its own name plus ".bak") or a path elsewhere; empty when there was none.
  std::string backup;
  // The file that was replaced, as it was at the moment of the save.
  FileStamp replaced;
  // Written over the old file in place, not atomically, and why.
  bool inPlace = false;
  std::string inPlaceReason;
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
  virtual SaveOutcome SaveKeepingBackup(std::string_view name, std::string_view contents);
};

// The temporary directory for rescue files: TMPDIR, else /tmp.
std::filesystem::path DefaultRescueDirectory();

// The files of one directory, on POSIX.
class DirectoryFileSystem : public FileSystem {
 public:
  explicit DirectoryFileSystem(std::filesystem::path directory = ".",
                               std::filesystem::path rescueDirectory = DefaultRescueDirectory());

  bool Exists(std::string_view name) override;
  std::string ReadFile(std::string_view name) override;
  std::string ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) override;
  // Also removes the temporary files that an earlier save of the same file,
  // killed before it could clean up, left behind.
  void ReplaceFile(std::string_view name, std::string_view contents) override;
  void CreateIfMissing(std::string_view name) override;
  std::string ReadFileAndStamp(std::string_view name, FileStamp& stamp) override;
  FileStamp StampOf(std::string_view name) override;
  std::string NameOnDisk(std::string_view name) override { return Resolve(name); }

  // ReplaceFile, and more:
  // - the old file, as it is at this moment, is first kept as its own name
  //   plus ".bak" (replacing the previous backup, in the same safe way), with
  //   the old file's permissions; a failure there fails the save;
  // - when the save fails, the new contents are written to a new file of mode
  //   0600 in the rescue directory, and the error names it (or says that this
  //   failed too);
  // - where no file may be created or renamed beside the old one but the old
  //   file itself may be written (a directory without write permission, a
  //   sticky directory, a file mounted over), the file is written in place,
  //   once its new contents are safe in the rescue file (which is removed
  //   when the write succeeds); the backup then goes to the rescue directory
  //   if it cannot be made beside the file.
  SaveOutcome SaveKeepingBackup(std::string_view name, std::string_view contents) override;

  // The name the file has on disk: the existing entry that matches case-blind
  // (an exact match first), or the name as given when there is none.
  std::string Resolve(std::string_view name) const;
  const std::filesystem::path& Directory() const { return directory_; }
  const std::filesystem::path& RescueDirectory() const { return rescueDirectory_; }

 protected:
  // The system calls of a save, one per step, so that tests can make each fail.
  virtual int CreateTemp(std::string& pathTemplate);  // mkstemp
  virtual int OpenForWriting(const std::string& path);  // open an existing file to write it in place
  virtual ssize_t WriteSome(int fd, const char* data, std::size_t size);
  virtual int Truncate(int fd, off_t size);  // ftruncate
  virtual int Flush(int fd);  // fsync
  virtual int CloseFile(int fd);
  virtual int RenameFile(const std::string& from, const std::string& to);

 private:
  struct Target;
  Target ExamineForWriting(const std::string& shown) const;
  std::string ReadWhole(const std::string& shown, const std::filesystem::path& path, FileStamp* stamp);
  std::string WriteTemp(const std::string& shown, std::string pathTemplate, std::string_view contents,
                        mode_t mode, const struct stat* owner);
  int WriteAll(int fd, std::string_view contents);  // 0, or the errno of the failed write
  void Replace(const std::string& shown, std::string_view contents, const struct stat* like);
  SaveOutcome Save(const std::string& shown, std::string_view contents);
  SaveOutcome SaveInPlace(const std::string& shown, const Target& target, std::string_view contents,
                          const std::string& old, SaveOutcome out, const std::string& why);
  void WriteInPlace(const std::string& shown, const Target& target, std::string_view contents);
  std::string WriteRescue(const std::string& shown, std::string_view contents);

  std::filesystem::path directory_;
  std::filesystem::path rescueDirectory_;
};

}  // namespace nv
