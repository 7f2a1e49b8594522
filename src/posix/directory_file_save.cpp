// The save of the control file: the backup, the rescue file, writing in place
// and the notes that tell the next start of a write in place cut short.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>

#include "platform/printable.h"
#include "posix/directory_file_system.h"
#include "posix/directory_file_system_parts.h"

namespace nv {

using files::ErrnoText;
using files::Fail;
using files::NotRegular;
using files::PathShown;
using files::StampFrom;

namespace {

// A save failure whose message already says where the new text was kept.
class RescuedError : public FileError {
 public:
  using FileError::FileError;
};

// Holds back every signal that can be held, but the program's own faults,
// for as long as it lives. A file written in place is neither the old text nor
// the new one until the write is over; an ending signal (Ctrl-C, a hang-up)
// must not stop it there, nor before what the write leaves is cleaned up.
// The signal strikes as soon as this goes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    ::sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) ::sigdelset(&all, fault);
    ::pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// A regular file of directory, read without following a link and within the
// size limit. False, with errno set, when it cannot be.
bool ReadPlain(int directory, const std::string& name, std::string& text) {
  const Descriptor fd(::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return errno = EINVAL, false;
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) return errno = EFBIG, false;
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > kMaxFileSize) return errno = EFBIG, false;
  }
}

// Why a file kept in the directory could be taken away or swapped by another
// user before the sysop copies it back; empty when it cannot. A directory of
// this user's or root's is safe when nobody else may write it, or when it is
// sticky (as /tmp is), so that only a file's owner may remove or rename it.
std::string UnsafeForRescue(int directory) {
  struct stat st {};
  if (::fstat(directory, &st) != 0) return "it could not be examined (" + ErrnoText(errno) + ")";
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return "it belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
    return "others may write it and it is not sticky, so that a file kept there could be swapped";
  }
  return "";
}

// ---- notes of saves written in place ----------------------------------------
//
// While a save writes the control file in place, a note in the rescue
// directory names the file (by the device and inode of the file and of its
// directory, and its name there), its backup and its rescue file. The save
// removes it when the write is over; the next start finds the notes that stayed.

constexpr std::string_view kNoteTitle = "nvman: a save written in place";
constexpr std::string_view kNoteMark = ".in-place-";
constexpr std::size_t kLongestNote = 4096;

struct NoteFacts {
  std::uint64_t fileDevice = 0, fileInode = 0, directoryDevice = 0, directoryInode = 0;
  std::string name;  // the file's name in its directory, as printable text
  bool backupBeside = false;  // the backup's name is in the data directory, else in the rescue directory
  std::string backup, rescue;
};

std::string FormatNote(const NoteFacts& n) {
  return std::string(kNoteTitle) + "\nfile " + std::to_string(n.fileDevice) + " " + std::to_string(n.fileInode) +
         "\ndirectory " + std::to_string(n.directoryDevice) + " " + std::to_string(n.directoryInode) + "\nname " +
         n.name + "\nbackup " + (n.backupBeside ? "beside " : "aside ") + n.backup + "\nrescue " + n.rescue + "\n";
}

// A name the program made: printable, no directory part.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         Printable(name) == name;
}

bool ParseNote(std::string_view text, NoteFacts& n) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return false;
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() != 6 || lines[0] != kNoteTitle) return false;
  auto numbers = [](const std::string& line, std::string_view key, std::uint64_t& a, std::uint64_t& b) {
    if (line.rfind(std::string(key) + " ", 0) != 0) return false;
    unsigned long long x = 0, y = 0;
    char rest = 0;
    if (std::sscanf(line.c_str() + key.size() + 1, "%llu %llu%c", &x, &y, &rest) != 2) return false;
    a = x;
    b = y;
    return true;
  };
  auto value = [](const std::string& line, std::string_view key, std::string& out) {
    if (line.rfind(std::string(key), 0) != 0) return false;
    out = line.substr(key.size());
    return true;
  };
  if (!numbers(lines[1], "file", n.fileDevice, n.fileInode)) return false;
  if (!numbers(lines[2], "directory", n.directoryDevice, n.directoryInode)) return false;
  if (!value(lines[3], "name ", n.name) || n.name.empty()) return false;
  std::string backup;
  if (value(lines[4], "backup beside ", backup)) {
    n.backupBeside = true;
  } else if (!value(lines[4], "backup aside ", backup)) {
    return false;
  }
  n.backup = backup;
  if (!value(lines[5], "rescue ", n.rescue)) return false;
  return IsPlainName(n.backup) && IsPlainName(n.rescue);
}

// The notes of a file have names of their own, made from what identifies it
// (its directory's device and inode, its name there in upper case) and a
// number, so that a start opens them by name and need not list the rescue
// directory, which is often the system's /tmp: what else lies there costs
// nothing. The numbers let a name planted there by someone else (O_EXCL
// never opens it) block nothing but itself.
constexpr int kNoteNumbers = 8;

std::string NoteName(const Way& way, int number) {
  return "nvman-" + files::Upper(Printable(way.name)) + std::string(kNoteMark) + std::to_string(way.directoryDevice) +
         "-" + std::to_string(way.directoryInode) + "-" + std::to_string(number);
}

// Reads a note of the rescue directory: only a regular file of this user
// that nobody else may read or write, with one name, that no save holds
// locked (the one that writes its file holds it until the write is over).
bool ReadNote(int rescue, const std::string& name, NoteFacts& facts) {
  const Descriptor fd(::openat(rescue, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 || st.st_nlink != 1 ||
      st.st_size > static_cast<off_t>(kLongestNote)) {
    return false;
  }
  if (::flock(fd.Get(), LOCK_SH | LOCK_NB) != 0) return false;
  std::string text(kLongestNote + 1, '\0');
  const ssize_t got = ::pread(fd.Get(), text.data(), text.size(), 0);
  if (got < 0) return false;
  text.resize(static_cast<std::size_t>(got));
  return ParseNote(text, facts);
}

// A note of the file at the end of way: its directory, and its name there in
// any letter case, as the program finds names (the file may be gone).
bool NoteOf(const NoteFacts& n, const Way& way) {
  return n.directoryDevice == way.directoryDevice && n.directoryInode == way.directoryInode &&
         files::Upper(n.name) == files::Upper(Printable(way.name));
}

}  // namespace

// ---- the save ---------------------------------------------------------------

// While it lives, the data directory is listed at most once (see Names).
class DirectoryFileSystem::OneListing {
 public:
  explicit OneListing(DirectoryFileSystem& files) : files_(files) { files_.listOnce_ = true; }
  ~OneListing() {
    files_.listOnce_ = false;
    files_.listed_ = false;
    files_.listing_.clear();
  }
  OneListing(const OneListing&) = delete;
  OneListing& operator=(const OneListing&) = delete;

 private:
  DirectoryFileSystem& files_;
};

SaveOutcome DirectoryFileSystem::SaveKeepingBackup(std::string_view name, std::string_view contents,
                                                   const SaveOptions& options) {
  if (beforeSave_) beforeSave_();
  const OneListing once(*this);
  const std::string shown = Resolve(name);
  try {
    return Save(std::string(name), shown, contents, options);
  } catch (const RescuedError&) {
    throw;
  } catch (const FileError& e) {
    // Whatever went wrong, the old file is as it was; the session's work is kept apart.
    throw RescuedError(e.File(), e.Reason() + KeepForRescue(*this, shown, contents), e.Errno());
  } catch (const std::bad_alloc&) {
    // Memory that ran out on the way (the old file read for its backup) is a
    // failure of this save like any other.
    throw RescuedError(shown, "could not be saved (" + ErrnoText(ENOMEM) + ")" + KeepForRescue(*this, shown, contents),
                       ENOMEM);
  }
}

SaveOutcome DirectoryFileSystem::Save(const std::string& asked, const std::string& shown, std::string_view contents,
                                      const SaveOptions& options) {
  SaveOutcome out;
  out.name = shown;
  Target t = Examine(asked, shown);
  const int dir = t.route.directory;
  const std::string& file = t.route.way.name;
  RemoveStaleTemps(dir, file);
  // The backup is the file as it is now, which may not be what was read at start.
  std::string old;
  if (t.existed) {
    old = ReadTarget(shown, t.route, t.st);
    out.replaced = StampFrom(t.st);
    if (options.holdsLinesLeftOut) {
      const Remembered* read = Recalled(asked);
      const bool asRead = options.asReadHoldsLinesLeftOut && read && read->stamp == out.replaced;
      t.holdsLinesLeftOut = asRead ? *options.asReadHoldsLinesLeftOut : options.holdsLinesLeftOut(old);
    }
  }

  std::optional<TempFile> temp;
  TempFile aside;  // a backup in the rescue directory, removed should the save fail
  try {
    temp.emplace(WriteTemp(shown, dir, files::TempTemplate(file), contents, t.existed ? 0600 : 0666,
                           t.existed ? &t.st : nullptr, &out));
  } catch (const files::TempNotCreated& e) {
    // No file may be created in the directory; the file itself may still be writable.
    if (t.existed && (e.Errno() == EACCES || e.Errno() == EPERM)) {
      return SaveInPlace(t, contents, old, options, out, false, false, aside,
                         "no file could be created beside it (" + ErrnoText(e.Errno()) + ")");
    }
    throw;
  }
  bool linked = false;
  if (t.existed) {
    std::string why;
    if (!BackupBeside(t, old, false, options, out, linked, why)) {
      const std::string backupName = BackupName(shown);
      try {
        BackupAside(shown, old, backupName + ": " + why, out, aside);
      } catch (const FileError& b) {
        throw FileError(shown, "could not be saved: no backup could be made as " + backupName + " (" + why +
                                   "), nor in " + b.File() + " (" + b.Reason() + ")");
      }
    }
  }
  if (RenameFile(dir, temp->name, dir, file) != 0) {
    const int err = errno;
    // A sticky directory, another user's directory entry, a file mounted over.
    if (t.existed && (err == EACCES || err == EPERM || err == EBUSY)) {
      temp.reset();
      return SaveInPlace(t, contents, old, options, out, true, linked, aside,
                         "the new file could not be renamed over it (" + ErrnoText(err) + ")");
    }
    Fail(shown, "could not be replaced", err);
  }
  temp->Keep();
  aside.Keep();
  SyncDirectory(dir);
  // The backup of a file reached through a link lies beside the link.
  if (dir != Dir() && !out.backup.empty() && out.backupAside.empty()) SyncDirectory(Dir());
  struct stat st {};
  if (::fstat(temp->lock.Get(), &st) == 0) Remember(asked, t.route.way, StampFrom(st));
  if (t.existed) ForgetInterruptedSaves(t);
  return out;
}

// ---- the backup -------------------------------------------------------------

std::string DirectoryFileSystem::BackupNameProblem(const Target& t, const std::string& backupName,
                                                   const SaveOptions& options, SaveOutcome& out) {
  const int dir = Dir();
  struct stat st {};
  if (::fstatat(dir, backupName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? std::string() : "it could not be looked at (" + ErrnoText(errno) + ")";
  }
  if (S_ISLNK(st.st_mode)) return {};  // the link itself is replaced, never followed
  if (!S_ISREG(st.st_mode)) return NotRegular(st.st_mode);
  // What may not be written is not replaced, as with the control file itself.
  if ((st.st_mode & 0222) == 0) return "it is write-protected";
  if (::faccessat(dir, backupName.c_str(), W_OK, AT_EACCESS) != 0) {
    return "it may not be replaced (" + ErrnoText(errno) + ")";
  }
  if (options.holdsLinesLeftOut && !t.holdsLinesLeftOut) {
    std::string text;
    if (!ReadPlain(dir, backupName, text)) {
      return "it could not be read to see what it holds (" + ErrnoText(errno) + ")";
    }
    if (options.holdsLinesLeftOut(text)) {
      try {
        out.handWrittenKept = KeepNumbered(backupName, st, text);
      } catch (const FileError& e) {
        return "it holds lines Save leaves out, and could not be kept under another name (" + e.Reason() + ")";
      }
    }
  }
  return {};
}

std::string DirectoryFileSystem::KeepNumbered(const std::string& backupName, const struct stat& backup,
                                              std::string_view text) {
  const int dir = Dir();
  // After the highest number there is, so that the numbers follow the order of the saves.
  const std::string prefix = backupName + ".";
  std::vector<std::string> own;
  const std::vector<std::string>* listed = Names(dir, own);
  unsigned long highest = 0;
  for (const std::string& name : listed ? *listed : own) {
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.compare(0, prefix.size(), prefix)) {
      continue;
    }
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") == std::string::npos) highest = std::max(highest, std::stoul(digits));
  }
  for (unsigned long n = highest + 1; n <= highest + 100; ++n) {
    const std::string numbered = prefix + std::to_string(n);
    // A second name for the same file: no copy, nothing to flush.
    if (LinkFile(dir, backupName, dir, numbered) == 0) return numbered;
    if (errno == EEXIST) continue;
    try {
      TempFile copy = WriteTemp(numbered, dir, numbered, text, 0600, &backup, nullptr);
      copy.Keep();
      return numbered;
    } catch (const files::TempNotCreated& e) {
      if (e.Errno() != EEXIST) throw;
    }
  }
  throw FileError(backupName, "every numbered name is taken");
}

bool DirectoryFileSystem::BackupBeside(const Target& t, std::string_view old, bool copyOnly,
                                       const SaveOptions& options, SaveOutcome& out, bool& linked, std::string& why) {
  const int dir = Dir();
  const std::string backupName = BackupName(t.shown);
  RemoveStaleTemps(dir, backupName);
  linked = false;
  // A copy made again over the link of a first try needs no second look.
  why = copyOnly ? std::string() : BackupNameProblem(t, backupName, options, out);
  if (!why.empty()) return false;
  std::string tempName;
  std::optional<TempFile> copy;
  // A second name for the old file where it lies in the directory: no copy,
  // nothing to flush. A file reached through a link is copied, never linked;
  // so is another user's file, whose second name a sticky directory would not
  // let this user replace or remove again.
  const uid_t user = ::geteuid();
  if (!copyOnly && t.route.way.links.empty() && (user == 0 || t.st.st_uid == user)) {
    tempName = files::TempTemplate(backupName);
    files::FillTemplate(tempName);
    if (LinkFile(t.route.directory, t.route.way.name, dir, tempName) == 0) {
      struct stat st {};
      linked = ::fstatat(dir, tempName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == t.st.st_dev &&
               st.st_ino == t.st.st_ino;
      if (!linked) ::unlinkat(dir, tempName.c_str(), 0);
    }
  }
  if (!linked) {
    try {
      copy.emplace(WriteTemp(backupName, dir, files::TempTemplate(backupName), old, 0600, &t.st, nullptr));
    } catch (const FileError& e) {
      why = e.Reason();
      return false;
    }
    tempName = copy->name;
  }
  // Whatever is under the backup's name is replaced: a link, not what it leads to.
  if (RenameFile(dir, tempName, dir, backupName) != 0) {
    why = "it could not be replaced (" + ErrnoText(errno) + ")";
    if (linked) ::unlinkat(dir, tempName.c_str(), 0);
    linked = false;
    // The backup stays as it was, so needs no numbered name besides.
    if (!out.handWrittenKept.empty()) ::unlinkat(dir, out.handWrittenKept.c_str(), 0);
    out.handWrittenKept.clear();
    return false;
  }
  if (copy) copy->Keep();
  out.backup = backupName;
  return true;
}

void DirectoryFileSystem::BackupAside(const std::string& shown, std::string_view old, const std::string& why,
                                      SaveOutcome& out, TempFile& aside) {
  const std::string name = WriteRescue("nvman-" + shown + ".bak-XXXXXX", old, &aside);
  out.backup = PathShown(rescueDirectory_, name);
  out.backupAside = why;
}

// ---- the rescue file --------------------------------------------------------

std::string DirectoryFileSystem::WriteRescue(const std::string& name, std::string_view contents, TempFile* held) {
  const std::string where = Printable(rescueDirectory_.string());
  const Descriptor rescue = OpenDirectory(AT_FDCWD, rescueDirectory_.string());
  if (!rescue.Valid()) Fail(where, "could not be opened", errno);
  if (const std::string unsafe = UnsafeForRescue(rescue.Get()); !unsafe.empty()) {
    throw FileError(where, "could not be used (" + unsafe + ")");
  }
  TempFile file = WriteTemp(where, rescue.Get(), name, contents, 0600, nullptr, nullptr);
  const std::string made = file.name;
  if (held) {
    *held = std::move(file);
  } else {
    file.Keep();
  }
  return made;
}

std::string DirectoryFileSystem::KeepRescueCopy(std::string_view name, std::string_view contents) {
  const std::string shown = Resolve(name);
  return PathShown(rescueDirectory_, WriteRescue("nvman-" + shown + "-XXXXXX", contents));
}

// ---- writing in place -------------------------------------------------------

SaveOutcome DirectoryFileSystem::SaveInPlace(const Target& t, std::string_view contents, std::string_view old,
                                             const SaveOptions& options, SaveOutcome out, bool besideAllowed,
                                             bool linkedBackup, TempFile& aside, const std::string& why) {
  // The new text is safe on disk before the old file is touched, so that a
  // failure midway loses nothing.
  TempFile rescue;
  std::string rescueName;
  try {
    rescueName = WriteRescue("nvman-" + t.shown + "-XXXXXX", contents, &rescue);
  } catch (const FileError& r) {
    throw RescuedError(t.shown, "could not be written (" + why +
                                    "), and the text that was to be saved could not be kept in " + r.File() + " (" +
                                    r.Reason() + "), so it was not written in place either");
  }
  const std::string rescueShown = PathShown(rescueDirectory_, rescueName);
  try {
    // The old text as a copy of its own: a second name for the same file
    // would be written over with it.
    if (linkedBackup || out.backup.empty()) {
      bool beside = false, linked = false;
      std::string whyNot = "no file may be created beside it";
      if (besideAllowed) beside = BackupBeside(t, old, true, options, out, linked, whyNot);
      const std::string backupName = BackupName(t.shown);
      if (!beside && linkedBackup) {
        // The second name stands for the old text no longer: it goes, or the
        // file is not written in place.
        auto sameFile = [&] {
          struct stat st {};
          return ::fstatat(Dir(), backupName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == t.st.st_dev &&
                 st.st_ino == t.st.st_ino;
        };
        if (sameFile() && ::unlinkat(Dir(), backupName.c_str(), 0) != 0) {
          const int err = errno;
          if (sameFile()) {
            throw RescuedError(t.shown, "could not be written (" + why + "), and " + backupName +
                                            ", another name of it, could not be made a copy of its own or removed (" +
                                            ErrnoText(err) + "), so it was not written in place either; the text "
                                            "that was to be saved is in " + rescueShown);
          }
        }
        out.backup.clear();
      }
      if (!beside) {
        try {
          BackupAside(t.shown, old, backupName + ": " + whyNot, out, aside);
        } catch (const FileError& b) {
          throw RescuedError(t.shown, "could not be written (" + why + "), and no backup could be made in " +
                                          b.File() + " (" + b.Reason() + "); the text that was to be saved is in " +
                                          rescueShown);
        }
      }
    }
    // The note of the write, for the next start should it not finish.
    NoteFacts facts;
    facts.fileDevice = static_cast<std::uint64_t>(t.st.st_dev);
    facts.fileInode = static_cast<std::uint64_t>(t.st.st_ino);
    facts.directoryDevice = t.route.way.directoryDevice;
    facts.directoryInode = t.route.way.directoryInode;
    facts.name = Printable(t.route.way.name);
    facts.backupBeside = aside.name.empty();
    facts.backup = aside.name.empty() ? out.backup : aside.name;
    facts.rescue = rescueName;
    TempFile note;
    try {
      for (int number = 1;; ++number) {
        try {
          WriteRescue(NoteName(t.route.way, number), FormatNote(facts), &note);
          break;
        } catch (const files::TempNotCreated& taken) {
          if (taken.Errno() != EEXIST || number == kNoteNumbers) throw;
        }
      }
    } catch (const FileError& n) {
      throw RescuedError(t.shown, "could not be written (" + why + "), and no note of a write in place could be kept in " +
                                      n.File() + " (" + n.Reason() +
                                      "), so it was not written in place; the text that was to be saved is in " +
                                      rescueShown);
    }
    // A backup in the rescue directory stays only when it holds what nothing
    // else does: lines Save leaves out, or someone else's version.
    const Remembered* read = Recalled(t.asked);
    const bool keepAside = t.holdsLinesLeftOut || !read || read->stamp != out.replaced;
    {
      const SignalsHeld held;
      bool touched = false;
      try {
        WriteInPlace(t, contents, touched);
      } catch (const FileError& w) {
        aside.Keep();
        if (touched) note.Keep();
        throw RescuedError(t.shown, w.Reason() + " while being written in place (" + why +
                                        "); the file as it was is in " + out.backup +
                                        ", the text that was to be saved is in " + rescueShown +
                                        (touched ? "; nvman will not start on it again until one of them is copied "
                                                   "over it"
                                                 : ""));
      }
      // The write is over: what it needed goes before any signal strikes.
      note.Remove();
      rescue.Remove();
      if (!aside.name.empty()) {
        if (keepAside) {
          aside.Keep();
        } else {
          aside.Remove();
          out.backup.clear();
        }
      }
    }
  } catch (...) {
    rescue.Keep();
    throw;
  }
  out.inPlace = true;
  out.inPlaceReason = why;
  ForgetInterruptedSaves(t);
  return out;
}

void DirectoryFileSystem::WriteInPlace(const Target& t, std::string_view contents, bool& touched) {
  const int raw = OpenForWriting(t.route.directory, t.route.way.name);
  if (raw < 0) Fail(t.shown, "could not be opened", errno);
  Descriptor fd(raw);
  struct stat now {};
  if (::fstat(fd.Get(), &now) != 0 || now.st_dev != t.st.st_dev || now.st_ino != t.st.st_ino) {
    throw FileError(t.shown, "was replaced by another file");
  }
  touched = true;
  if (const int err = WriteAll(fd.Get(), contents)) Fail(t.shown, "could not be written", err);
  if (Truncate(fd.Get(), static_cast<off_t>(contents.size())) != 0) {
    Fail(t.shown, "could not be cut to its new length", errno);
  }
  if (Flush(fd.Get()) != 0) Fail(t.shown, "could not be written to disk", errno);
  if (CloseFile(fd.Release()) != 0) Fail(t.shown, "could not be written", errno);
}

// ---- writes in place cut short ----------------------------------------------

std::vector<InterruptedSave> DirectoryFileSystem::InterruptedSaves(std::string_view name) {
  std::vector<InterruptedSave> found;
  std::string shown;
  Route route;
  if (Locate(name, shown, route) != 0) return found;
  const Descriptor rescue = OpenDirectory(AT_FDCWD, rescueDirectory_.string());
  if (!rescue.Valid()) return found;
  for (int number = 1; number <= kNoteNumbers; ++number) {
    const std::string entry = NoteName(route.way, number);
    NoteFacts facts;
    if (!ReadNote(rescue.Get(), entry, facts) || !NoteOf(facts, route.way)) continue;
    std::string now, backup, rescued;
    const bool backupThere = ReadPlain(facts.backupBeside ? Dir() : rescue.Get(), facts.backup, backup);
    const bool rescueThere = ReadPlain(rescue.Get(), facts.rescue, rescued);
    // Settled: the file was replaced by another since, or holds one of the two texts whole.
    const bool sameFile = route.exists && static_cast<std::uint64_t>(route.st.st_dev) == facts.fileDevice &&
                          static_cast<std::uint64_t>(route.st.st_ino) == facts.fileInode;
    const bool whole = sameFile && ReadPlain(route.directory, route.way.name, now) &&
                       ((backupThere && now == backup) || (rescueThere && now == rescued));
    if (!sameFile || whole) {
      ::unlinkat(rescue.Get(), entry.c_str(), 0);
      continue;
    }
    interruptedNotes_.push_back(entry);
    InterruptedSave s;
    s.file = shown;
    s.backup = facts.backupBeside ? facts.backup : PathShown(rescueDirectory_, facts.backup);
    s.rescue = PathShown(rescueDirectory_, facts.rescue);
    s.note = PathShown(rescueDirectory_, entry);
    s.backupThere = backupThere;
    s.rescueThere = rescueThere;
    found.push_back(std::move(s));
  }
  return found;
}

void DirectoryFileSystem::ForgetInterruptedSaves(const Target& t) {
  if (interruptedNotes_.empty()) return;
  const Descriptor rescue = OpenDirectory(AT_FDCWD, rescueDirectory_.string());
  for (const std::string& entry : interruptedNotes_) {
    NoteFacts facts;
    if (rescue.Valid() && ReadNote(rescue.Get(), entry, facts) && NoteOf(facts, t.route.way) &&
        facts.fileDevice == static_cast<std::uint64_t>(t.st.st_dev) &&
        facts.fileInode == static_cast<std::uint64_t>(t.st.st_ino)) {
      ::unlinkat(rescue.Get(), entry.c_str(), 0);
    }
  }
  interruptedNotes_.clear();
}

}  // namespace nv
