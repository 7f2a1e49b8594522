// The files of one directory, on POSIX: the FileSystem of the program.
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
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "posix/file_route.h"

namespace nv {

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

  // Whether temporary files that a killed save left behind may lie beside
  // the files: true unless told otherwise. The program's lock tells: where it
  // made its lock file afresh, no copy was killed in the directory since the
  // last one ended, and a save need not look for them (nor list the
  // directory to).
  void LeftOversPossible(bool possible) { leftOversPossible_ = possible; }
  // Removes now the temporary files a killed save of the file called name
  // (and of its backup) left behind: for a copy that took over the lock file
  // of a killed one.
  void RemoveLeftOvers(std::string_view name);

  // Runs before each save of the control file (SaveKeepingBackup): the
  // program's lock makes its lock file anew there where it was removed.
  void BeforeSave(std::function<void()> hook) { beforeSave_ = std::move(hook); }

  // The name the file has on disk: the existing entry that matches case-blind
  // (an exact match first, then the spelling it was last found under while
  // that is still there), or the name as given when there is none.
  std::string Resolve(std::string_view name) const;
  // The descriptor every name is reached through; -1 when the directory could
  // not be opened.
  int DirectoryDescriptor() const { return dir_.Get(); }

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
  // Another spelling of a name that is not there as given (see Resolve), and
  // the spelling a name was last found under.
  std::string OtherSpelling(const std::string& given, struct stat* seen) const;
  void Spelled(const std::string& name) const;
  // FollowName in the directory.
  int Follow(const std::string& name, Route& route) const;
  // The route of a name, and its name on disk in shown.
  int Locate(std::string_view name, std::string& shown, Route& route) const;
  Target Examine(const std::string& asked, const std::string& shown);
  std::string ReadWhole(std::string_view name, FileStamp* stamp);
  std::string ReadTarget(const std::string& shown, const Route& route, struct stat& st);
  void Remember(const std::string& asked, const Way& way, const FileStamp& stamp);
  const Remembered* Recalled(const std::string& asked) const;
  // A new file in directory holding contents, flushed, of mode mode (the
  // umask applies), or with the permissions and owner of like where it is
  // given; what of like it could not get goes to notes.
  TempFile WriteTemp(const std::string& shown, int directory, std::string name, std::string_view contents,
                     mode_t mode, const struct stat* like, SaveOutcome* notes);
  int WriteAll(int fd, std::string_view contents);  // 0, or the errno of the failed write
  // RemoveLeftOvers for one name of directory, where left-overs are possible.
  void RemoveStaleTemps(int directory, const std::string& name);
  void RemoveStaleTempsNow(int directory, const std::string& name);
  // The backup's name beside the file shown, found without listing the
  // directory: the usual spellings tried by name, else the one last seen or
  // in this run's listing of the directory, else the name plus ".bak".
  std::string BackupName(const std::string& shown) const;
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
  // The names in directory: while a save runs, the data directory is listed
  // only once for it, however many names the save looks for; null when it
  // cannot be listed.
  const std::vector<std::string>* Names(int directory, std::vector<std::string>& own) const;
  class OneListing;

  std::filesystem::path directory_;
  std::filesystem::path rescueDirectory_;
  Descriptor dir_;
  DirectoryId dirId_;
  int dirError_ = 0;
  // The name each file was last found under, by upper-case name: tried first
  // for another spelling, so that the directory is listed only once.
  mutable std::map<std::string, std::string> spellings_;
  // The way each name led when it was last read or written, by upper-case name.
  std::map<std::string, Remembered> remembered_;
  // The notes InterruptedSaves found: a save that replaces their file whole
  // removes them.
  std::vector<std::string> interruptedNotes_;
  std::function<void()> beforeSave_;
  bool leftOversPossible_ = true;
  // The data directory's names, listed once while a save runs (see Names).
  bool listOnce_ = false;
  // Every name of the data directory's last listing, by upper-case name
  // (the first in byte order of each), for BackupName.
  mutable bool indexed_ = false;
  mutable std::map<std::string, std::string> folded_;
  mutable bool listed_ = false;
  mutable std::vector<std::string> listing_;
};

}  // namespace nv
