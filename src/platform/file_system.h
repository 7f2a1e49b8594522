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
// The directory is held open by descriptor from the start, and every name is
// reached through it: a directory renamed or swapped while the program runs
// cannot redirect a read or a write. A write follows a symlink only the way
// the same name was read (see DirectoryFileSystem).
//
// Every failure throws FileError, which names the file and says what went wrong.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_route.h"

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

// The temporary directory for rescue files: TMPDIR, else /tmp.
std::filesystem::path DefaultRescueDirectory();

// The files of one directory, on POSIX.
//
// The way to a file: a name that is no link leads to the file of that name in
// the directory; a symlink leads, link by link, to a file in the directory the
// last link names. A write checks the way the name leads now against the way
// it led when the same name was last read or written:
// - the same way (the same link texts, into the same directory, to the same
//   name), or a plain name both times: the file there is replaced, even when
//   it is another file than the one read (an editor that saves by renaming a
//   new file over the old one); the caller tells of that change;
// - nothing under the name now: a new file is made, in the directory;
// - a name that has become a link, a link that is gone or leads elsewhere, a
//   link under a name that was never read, a link that leads to no file:
//   refused, and nothing is written anywhere;
// - a link that another user made (not this one, not root) leading to a file
//   that is not that user's own: refused likewise, so that a link planted in
//   a directory others may write cannot lead this user's write elsewhere.
class DirectoryFileSystem : public FileSystem {
 public:
  explicit DirectoryFileSystem(std::filesystem::path directory = ".",
                               std::filesystem::path rescueDirectory = DefaultRescueDirectory());
  DirectoryFileSystem(const DirectoryFileSystem&) = delete;
  DirectoryFileSystem& operator=(const DirectoryFileSystem&) = delete;

  bool Exists(std::string_view name) override;
  std::string ReadFile(std::string_view name) override;
  std::string ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) override;
  // Also removes the temporary files that an earlier save of the same file,
  // killed before it could clean up, left behind: those that no process
  // holds locked (each save locks its own while it lives).
  void ReplaceFile(std::string_view name, std::string_view contents) override;
  void CreateIfMissing(std::string_view name) override;
  std::string ReadFileAndStamp(std::string_view name, FileStamp& stamp) override;
  FileStamp StampOf(std::string_view name) override;
  std::string NameOnDisk(std::string_view name) override { return Resolve(name); }

  // ReplaceFile, and more:
  // - the old file, as it is at this moment, is first kept as its own name
  //   plus ".bak" beside the name: a hard link of it where it is no link and
  //   the file system allows, else a copy with its permissions; whatever was
  //   under the backup's name is replaced, a link never followed. A backup
  //   holding lines Save leaves out (options) is first kept under a numbered
  //   name when the file replacing it holds none. Where the backup's name
  //   cannot be replaced (a directory, a FIFO, a write-protected file, one
  //   that may not be written, a name that refuses the rename) the backup goes
  //   to the rescue directory and the outcome says why;
  // - the new file gets the old one's permissions and, where allowed, owner;
  //   where the file system refuses, it keeps what it has and the outcome
  //   says so;
  // - when the save fails, the new contents are written to a new file of mode
  //   0600 in the rescue directory, and the error names it (or says that this
  //   failed too);
  // - where no file may be created beside the old one, or none renamed over
  //   it, but the old file itself may be written (a directory without write
  //   permission, a sticky directory, a file mounted over), the file is
  //   written in place, once its new contents are safe in the rescue file and
  //   the old ones in a backup (a copy: beside it where that can be made,
  //   otherwise in the rescue directory) and a note of the write is in the
  //   rescue directory. Signals wait until the write and its clean-up are
  //   over: then the rescue file and the note are removed, and so is a backup
  //   in the rescue directory unless it holds lines Save leaves out or a
  //   version someone else made since the file was read. A write that did
  //   not finish leaves its note, which InterruptedSaves finds.
  SaveOutcome SaveKeepingBackup(std::string_view name, std::string_view contents,
                                const SaveOptions& options = {}) override;
  std::string KeepRescueCopy(std::string_view name, std::string_view contents) override;
  // The notes are files of mode 0600 in the rescue directory, made with
  // O_EXCL and read without following a link; one counts only when it is a
  // regular file of this user and no process holds it locked (the saving
  // process does while it writes).
  std::vector<InterruptedSave> InterruptedSaves(std::string_view name) override;

  // The name the file has on disk: the existing entry that matches case-blind
  // (an exact match first), or the name as given when there is none.
  std::string Resolve(std::string_view name) const;
  const std::filesystem::path& Directory() const { return directory_; }
  const std::filesystem::path& RescueDirectory() const { return rescueDirectory_; }

 protected:
  // The system calls of a save, one per step, so that tests can make each fail.
  // Creates a new file in directory (O_CREAT | O_EXCL, no link followed); an
  // XXXXXX at the end of name is filled in, another name is taken as it is.
  virtual int CreateTemp(int directory, std::string& name, mode_t mode);
  virtual int OpenForWriting(int directory, const std::string& name);  // an existing file, to write it in place
  virtual ssize_t WriteSome(int fd, const char* data, std::size_t size);
  virtual int Truncate(int fd, off_t size);  // ftruncate
  virtual int Flush(int fd);  // fsync
  virtual int CloseFile(int fd);
  virtual int ChangeMode(int fd, mode_t mode);  // fchmod
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group);  // fchown
  virtual int LinkFile(int fromDirectory, const std::string& from, int toDirectory, const std::string& to);  // linkat
  virtual int RenameFile(int fromDirectory, const std::string& from, int toDirectory, const std::string& to);
  virtual int FlushDirectory(int directory);  // fsync of a directory

 private:
  struct Target;
  struct TempFile;
  struct Remembered {
    Way way;
    FileStamp stamp;
  };

  // The directory's descriptor; throws when it could not be opened.
  int Dir() const;
  Target Examine(const std::string& asked, const std::string& shown);
  std::string ReadWhole(const std::string& asked, const std::string& shown, FileStamp* stamp);
  std::string ReadTarget(const std::string& shown, const Route& route, struct stat& st);
  void Remember(const std::string& asked, const Way& way, const FileStamp& stamp);
  const Remembered* Recalled(const std::string& asked) const;
  // A new file in directory holding contents, flushed, of mode mode (the
  // umask applies), or with the permissions and owner of like where it is
  // given; what of like it could not get goes to notes.
  TempFile WriteTemp(const std::string& shown, int directory, std::string name, std::string_view contents,
                     mode_t mode, const struct stat* like, SaveOutcome* notes);
  int WriteAll(int fd, std::string_view contents);  // 0, or the errno of the failed write
  void RemoveStaleTemps(int directory, const std::string& name);
  void SyncDirectory(int directory);
  void Replace(const std::string& asked, const std::string& shown, std::string_view contents);
  SaveOutcome Save(const std::string& asked, const std::string& shown, std::string_view contents,
                   const SaveOptions& options);
  // The backup beside the name: true when made (out.backup names it); else why not.
  bool BackupBeside(const Target& target, std::string_view old, bool copyOnly, const SaveOptions& options,
                    SaveOutcome& out, bool& linked, std::string& why);
  std::string BackupNameProblem(const Target& target, const std::string& backupName, const SaveOptions& options,
                                SaveOutcome& out);
  std::string KeepNumbered(const std::string& backupName, const struct stat& backup, std::string_view text);
  // Keeps old in the rescue directory (held by aside until kept).
  void BackupAside(const std::string& shown, std::string_view old, const std::string& why, SaveOutcome& out,
                   TempFile& aside);
  SaveOutcome SaveInPlace(const Target& target, std::string_view contents, std::string_view old,
                          const SaveOptions& options, SaveOutcome out, bool besideAllowed, bool linkedBackup,
                          TempFile& aside, const std::string& why);
  void WriteInPlace(const Target& target, std::string_view contents, bool& touched);
  // A new file of mode 0600 in the rescue directory (its name's XXXXXX filled
  // in), kept or held by held; its name there.
  std::string WriteRescue(const std::string& name, std::string_view contents, TempFile* held = nullptr);
  void ForgetInterruptedSaves(const Target& target);

  std::filesystem::path directory_;
  std::filesystem::path rescueDirectory_;
  Descriptor dir_;
  int dirError_ = 0;
  // The way each name led when it was last read or written, by upper-case name.
  std::map<std::string, Remembered> remembered_;
  // The notes InterruptedSaves found: a save that replaces their file whole
  // removes them.
  std::vector<std::string> interruptedNotes_;
};

}  // namespace nv
