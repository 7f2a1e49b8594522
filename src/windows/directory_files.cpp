/*
 * Serves the files of one directory through Win32 calls, with errors thrown as FileError. Names
 * pass through Resolve to get their spelling on disk, and PathOf then turns that spelling into a
 * full wide path. Reads go through OpenToRead and leave a stamp in read_, which a later save
 * compares with the file it finds. Writes go to a temporary file first (WriteTemp) and reach the
 * real name by a move (MoveOver), so the order is sweep old temporaries, write, back up, move,
 * stamp again. SaveKeepingBackup adds the backup and the rescue copy around that path, while
 * ReplaceFile does without both.
 */
#include "windows/directory_files.h"

#include <windows.h>
// The member is FileSystem's, not the system's ReplaceFileW.
#undef ReplaceFile

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/printable.h"
#include "windows/wide_text.h"

namespace nv {
namespace {

// The marks of the temporary files of a save, as on POSIX: ".NAME.nvman-XXXXXX".
constexpr std::string_view kTempMark = ".nvman-";

// The errno value nearest to a system error, for callers that ask.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_WRITE_PROTECT: return EROFS;
    default: return EIO;
  }
}

// Takes the error code as an argument because any later system call may overwrite GetLastError:
// callers that clean up first must save it before they do. Being noreturn, it can end a function
// that returns a value, as in WriteTemp.
[[noreturn]] void Fail(const std::string& shown, const char* what, DWORD error) {
  throw FileError(shown, std::string(what) + " (" + SystemErrorText(error) + ")", ErrnoOf(error));
}

// Folds a to z and leaves other bytes alone, so names that differ in the case of an accented
// letter do not count as the same. The keys of read_ are made with it, so a change here changes
// which stamps are found.
std::string Upper(std::string_view name) {
  std::string up(name);
  for (char& c : up) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return up;
}

bool SameBlind(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// Sole owner of a system handle, closed when it leaves scope, also when a FileError passes
// through. Both INVALID_HANDLE_VALUE and null count as empty. It can be neither copied nor moved,
// so no handle is closed twice.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE Get() const { return h_; }
  // False when the close failed (a write the system could not finish).
  bool Close() {
    // An empty handle closes with success, so an explicit Close followed by the destructor does no
    // harm.
    if (!Valid()) return true;
    const BOOL ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok != 0;
  }

 private:
  HANDLE h_;
};

FileStamp StampFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp s;
  s.present = true;
  s.device = info.dwVolumeSerialNumber;
  // The system gives 64-bit values as two halves: a high half of 1 and a low half of 5 make
  // 4294967301.
  s.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  s.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  s.modifiedNs = static_cast<std::int64_t>(ticks) * 100;
  return s;
}

// A regular file, opened to read; fails naming what it is otherwise.
HANDLE OpenToRead(const std::string& shown, const std::wstring& path) {
  // Asked before the open because CreateFileW, without backup semantics, refuses a directory with
  // a mere access error; this way the message can say what it is.
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) Fail(shown, "could not be opened", GetLastError());
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) throw FileError(shown, "could not be read (it is a directory)", EISDIR);
  // Shares everything, so that reading here does not stop another program from writing, renaming
  // or deleting the file meanwhile.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) Fail(shown, "could not be opened", GetLastError());
  // Device names such as NUL open like files, and this is where they are told apart. The handle
  // has no owner yet, so it is closed by hand before the throw.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    throw FileError(shown, "could not be read (it is a device)", ENODEV);
  }
  return h;
}

// Writes in pieces of at most 1 MiB and goes on from wherever a short write stopped: 2.5 MiB takes
// three full writes. Empty contents succeed without a write. On failure error is set to a code
// other than zero; on success it is left untouched.
bool WriteAll(HANDLE h, std::string_view contents, DWORD& error) {
  while (!contents.empty()) {
    const DWORD chunk = contents.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(contents.size());
    DWORD written = 0;
    // A write that succeeds with no bytes counts as a failure, or the loop would never end.
    if (!WriteFile(h, contents.data(), chunk, &written, nullptr) || written == 0) {
      error = GetLastError();
      if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
      return false;
    }
    contents.remove_prefix(written);
  }
  return true;
}

// A name of the form the temporary files take, unique in this process.
std::string UniqueSuffix() {
  static_assert(sizeof(DWORD) == 4);
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const unsigned long long mix =
      (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^ static_cast<unsigned long long>(now.QuadPart);
  char text[17];
  // The low 24 bits as six hex digits, padded with zeros: 0x1A2B gives "001a2b". A name already
  // taken is met by WriteTemp, which tries another.
  std::snprintf(text, sizeof text, "%06llx", mix & 0xFFFFFFull);
  return text;
}

}  // namespace

std::filesystem::path DefaultRescueDirectory() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  // Zero is a failure, and a result above the buffer's size is the length that would have been
  // needed, with no usable path; either way the current directory serves.
  if (n == 0 || n > MAX_PATH + 1) return std::filesystem::path(L".");
  // The system's path ends in a backslash, which is trimmed: "C:\Temp\" becomes "C:\Temp". Three
  // characters are kept so that "C:\" stays the root, as "C:" alone would mean the current
  // directory of that drive.
  std::wstring path(buffer, n);
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return std::filesystem::path(path);
}

WindowsFileSystem::WindowsFileSystem(std::filesystem::path directory, std::filesystem::path rescueDirectory)
    : directory_(std::move(directory)), rescueDirectory_(std::move(rescueDirectory)) {}

// Joins by the rules of std::filesystem, so an absolute name takes the place of directory_ instead
// of being put under it.
std::wstring WindowsFileSystem::PathOf(const std::string& shown) const {
  return (directory_ / std::filesystem::path(Widen(shown))).wstring();
}

std::string WindowsFileSystem::Resolve(std::string_view name) const {
  const std::string given(name);
  // A star or question mark would be taken as a search pattern by FindFirstFileW and match some
  // other file, and a name with a separator or colon is no plain entry of this directory. Such
  // names go back unchanged.
  if (given.empty() || given.find_first_of("*?\\/:") != std::string::npos) return given;
  WIN32_FIND_DATAW found{};
  // The volume finds the name case-blind where it can, and tells its spelling.
  HANDLE find = FindFirstFileW(PathOf(given).c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    const std::string onDisk = Narrow(found.cFileName);
    // The system also finds a file by its short 8.3 name, and then reports the long one. That is
    // no case-blind match, so it is not taken here.
    if (SameBlind(onDisk, given)) return onDisk;
  }
  // A folder that tells letter case apart: its entries, one by one.
  find = FindFirstFileW((directory_ / L"*").wstring().c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return given;
  std::string match = given;
  do {
    const std::string entry = Narrow(found.cFileName);
    if (entry == given) {
      match = entry;
      break;
    }
    // The first case-blind match is kept, but the search goes on for an exact one. With DATA.TXT
    // and then data.txt in the folder, "data.txt" gives the second and "Data.txt" the first.
    if (SameBlind(entry, given) && match == given) match = entry;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return match;
}

bool WindowsFileSystem::Exists(std::string_view name) {
  if (name.empty()) return false;  // not the directory itself
  return GetFileAttributesW(PathOf(Resolve(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string WindowsFileSystem::Read(const std::string& shown, FileStamp* stamp) {
  Handle h(OpenToRead(shown, PathOf(shown)));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.Get(), &info)) Fail(shown, "could not be read", GetLastError());
  // Taken before the first byte is read, so a change made during the read gives the file a stamp
  // that differs from this one. The size is also checked before memory is set aside for it.
  const FileStamp st = StampFrom(info);
  if (st.size > kMaxFileSize) {
    throw FileError(shown,
                    "could not be read (it is " + std::to_string(st.size) + " bytes; the limit is " +
                        std::to_string(kMaxFileSize) + ")",
                    EFBIG);
  }
  std::string text(static_cast<std::size_t>(st.size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD got = 0;
    if (!::ReadFile(h.Get(), text.data() + done, static_cast<DWORD>(text.size() - done), &got, nullptr)) {
      Fail(shown, "could not be read", GetLastError());
    }
    if (got == 0) break;  // shorter than it was: what there is
    done += got;
  }
  text.resize(done);
  // A file that grew while it was read: what was read stands, up to the limit.
  char more[4096];
  DWORD got = 0;
  while (::ReadFile(h.Get(), more, sizeof more, &got, nullptr) && got > 0) {
    if (text.size() + got > kMaxFileSize) {
      throw FileError(
          shown, "could not be read (it is more than " + std::to_string(kMaxFileSize) + " bytes, the limit)", EFBIG);
    }
    text.append(more, got);
  }
  // Save looks this entry up to learn whether the file changed since it was read. Each read
  // replaces it, including the one Save itself makes.
  read_[Upper(shown)] = st;
  if (stamp != nullptr) *stamp = st;
  return text;
}

std::string WindowsFileSystem::ReadFile(std::string_view name) { return Read(Resolve(name), nullptr); }

std::string WindowsFileSystem::ReadFileAndStamp(std::string_view name, FileStamp& stamp) {
  return Read(Resolve(name), &stamp);
}

std::string WindowsFileSystem::ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) {
  const std::string shown = Resolve(name);
  Handle h(OpenToRead(shown, PathOf(shown)));
  // The block is zeros from the start and keeps its full size: reading 4 bytes at offset 8 of a
  // 10-byte file gives two bytes of the file and two zeros.
  std::string block(size, '\0');
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(h.Get(), at, nullptr, FILE_BEGIN)) Fail(shown, "could not be read", GetLastError());
  std::size_t done = 0;
  while (done < size) {
    DWORD got = 0;
    if (!::ReadFile(h.Get(), block.data() + done, static_cast<DWORD>(size - done), &got, nullptr)) {
      Fail(shown, "could not be read", GetLastError());
    }
    if (got == 0) break;  // behind the end: zeros
    done += got;
  }
  return block;
}

FileStamp WindowsFileSystem::StampOf(std::string_view name) {
  const std::string shown = Resolve(name);
  // Asks for no access to the contents, just the file's information, and shares everything, so it
  // gets along with programs that hold the file open. The backup flag lets a directory be opened
  // too. Anything that cannot be opened gives an empty stamp, not an error.
  Handle h(CreateFileW(PathOf(shown).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h.Valid() || !GetFileInformationByHandle(h.Get(), &info)) return {};
  return StampFrom(info);
}

void WindowsFileSystem::CreateIfMissing(std::string_view name) {
  const std::string shown = Resolve(name);
  // CREATE_NEW tests and creates in one step, so a file another program makes at the same moment
  // is not emptied; finding it there counts as success.
  Handle h(CreateFileW(PathOf(shown).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return;
    Fail(shown, "could not be created", error);
  }
  if (!h.Close()) Fail(shown, "could not be created", GetLastError());
}

// The caller owns the returned file and must move or delete it; on failure the file is deleted
// here before the throw. The shown name serves the error message alone, and prefix decides whether
// RemoveStaleTemps will later find the file.
std::wstring WindowsFileSystem::WriteTemp(const std::string& shown, const std::wstring& folder,
                                          const std::string& prefix, std::string_view contents, bool) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path = (std::filesystem::path(folder) / Widen(prefix + UniqueSuffix())).wstring();
    // Shared with nobody while it is written: a stale-file sweep cannot take it.
    Handle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Valid()) {
      const DWORD error = GetLastError();
      // A taken name is the one error worth another try, since the next suffix comes from a later
      // counter value; other errors end the attempt at once.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      Fail(shown, "could not be written", error);
    }
    DWORD error = 0;
    const bool written = WriteAll(h.Get(), contents, error);
    if (written && !FlushFileBuffers(h.Get())) error = GetLastError();
    // The first error is the one reported, so a failed close does not hide a failed flush. The
    // close must also come before the delete below: the file is shared with nobody, and could not
    // be deleted while it is open.
    if (!h.Close() && error == 0) error = GetLastError();
    if (!written || error != 0) {
      DeleteFileW(path.c_str());
      Fail(shown, written ? "could not be written to disk" : "could not be written", error);
    }
    return path;
  }
  Fail(shown, "could not be written", ERROR_FILE_EXISTS);
}

void WindowsFileSystem::RemoveStaleTemps(const std::string& shown) {
  // The file's own and its backup's.
  for (const std::string& of : {shown, Resolve(shown + ".bak")}) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(PathOf("." + of + std::string(kTempMark) + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      // A save that lives holds its file open, shared with nobody: that one stays.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(PathOf(Narrow(found.cFileName)).c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
}

// Takes over the file at from: it is either moved or deleted, so callers need not clean it up. The
// error is saved first because the delete may change it.
void WindowsFileSystem::MoveOver(const std::string& shown, const std::wstring& from, const std::wstring& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(from.c_str());
    Fail(shown, "could not be replaced", error);
  }
}

void WindowsFileSystem::ReplaceFile(std::string_view name, std::string_view contents) {
  const std::string shown = Resolve(name);
  const std::wstring path = PathOf(shown);
  // Read once, for the refusals here and for the marks copied to the new file later; the move puts
  // a new file in place, which would otherwise lose them.
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) throw FileError(shown, "could not be written (it is a directory)", EISDIR);
    if (attrs & FILE_ATTRIBUTE_READONLY) throw FileError(shown, "could not be written (write-protected)", EACCES);
  }
  // Must come before WriteTemp: the finished temporary file is closed and bears the same mark, so
  // a sweep after it would delete the new text.
  RemoveStaleTemps(shown);
  const std::wstring temp = WriteTemp(shown, directory_.wstring(), "." + shown + std::string(kTempMark), contents);
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    // The new file keeps the old one's hidden, system and archive marks.
    SetFileAttributesW(temp.c_str(), attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  }
  MoveOver(shown, temp, path);
  read_[Upper(shown)] = StampOf(shown);
}

std::string WindowsFileSystem::KeepRescueCopy(std::string_view name, std::string_view contents) {
  const std::string where = Printable(Narrow(rescueDirectory_.wstring()));
  // The prefix has no leading dot and differs from the mark RemoveStaleTemps looks for, so a
  // rescue copy stays until someone removes it. Errors name the rescue directory, as that is where
  // the write failed.
  const std::wstring path = WriteTemp(where, rescueDirectory_.wstring(), "nvman-" + Resolve(name) + "-", contents);
  return Printable(Narrow(path));
}

// Reports trouble as a returned reason instead of throwing, so that Save can still try the rescue
// directory. The data file itself is not touched.
std::string WindowsFileSystem::BackupBeside(const std::string& shown, std::string_view old, bool oldHoldsLinesLeftOut,
                                            const SaveOptions& options, SaveOutcome& out) {
  const std::string backupName = Resolve(shown + ".bak");
  const std::wstring backupPath = PathOf(backupName);
  const DWORD attrs = GetFileAttributesW(backupPath.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return "it is a directory";
    // Applies when the present backup may hold such lines and the old file, about to become the
    // backup, has none. If the old file has them too, the backup is simply replaced.
    if (attrs & FILE_ATTRIBUTE_READONLY) return "it is write-protected";
    // A backup with lines written by hand is not lost to one without.
    if (options.holdsLinesLeftOut && !oldHoldsLinesLeftOut) {
      std::optional<std::string> backup;
      try {
        backup = Read(backupName, nullptr);
      } catch (const FileError& e) {
        return e.Reason();
      }
      if (options.holdsLinesLeftOut(*backup)) {
        for (int n = 1; n < 1000; ++n) {
          const std::string numbered = backupName + "." + std::to_string(n);
          // Moves without leave to replace, so a taken number fails and the next is tried: with
          // NAME.bak.1 there, the backup becomes NAME.bak.2. Numbers run to 999.
          if (MoveFileExW(backupPath.c_str(), PathOf(numbered).c_str(), MOVEFILE_WRITE_THROUGH)) {
            out.handWrittenKept = numbered;
            break;
          }
          const DWORD error = GetLastError();
          if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return SystemErrorText(error);
        }
        if (out.handWrittenKept.empty()) return "every numbered name is taken";
      }
    }
  }
  // A copy of the old file as it was just read, moved to the backup's name.
  // (A second link of it could not be moved while another program holds the
  // file open without sharing its removal, as a board's programs may.)
  std::wstring made;
  try {
    made = WriteTemp(shown, directory_.wstring(), "." + backupName + std::string(kTempMark), old);
  } catch (const FileError& e) {
    return e.Reason();
  }
  if (!MoveFileExW(made.c_str(), backupPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(made.c_str());
    return SystemErrorText(error);
  }
  out.backup = backupName;
  return {};
}

SaveOutcome WindowsFileSystem::Save(const std::string& shown, std::string_view contents, const SaveOptions& options) {
  SaveOutcome out;
  out.name = shown;
  const std::wstring path = PathOf(shown);
  const DWORD attrs = GetFileAttributesW(path.c_str());
  const bool existed = attrs != INVALID_FILE_ATTRIBUTES;
  if (existed && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    throw FileError(shown, "could not be written (it is a directory)", EISDIR);
  }
  if (existed && (attrs & FILE_ATTRIBUTE_READONLY)) {
    throw FileError(shown, "could not be written (write-protected)", EACCES);
  }
  RemoveStaleTemps(shown);
  std::string old;
  bool oldHolds = false;
  if (existed) {
    // Must be looked up, and its stamp copied, before Read below, which overwrites this very
    // entry; afterwards the two stamps would be equal every time.
    const auto before = read_.find(Upper(shown));
    const bool wasRead = before != read_.end();
    const FileStamp asRead = wasRead ? before->second : FileStamp{};
    FileStamp now;
    old = Read(shown, &now);
    out.replaced = now;
    if (options.holdsLinesLeftOut) {
      // The caller's earlier answer holds if the file still has the stamp of that reading;
      // otherwise the text just read is examined anew.
      oldHolds = options.asReadHoldsLinesLeftOut && wasRead && asRead == now ? *options.asReadHoldsLinesLeftOut
                                                                             : options.holdsLinesLeftOut(old);
    }
  }
  // The new text is flushed to disk before any backup is touched, so a full disk ends the save
  // with the present backup still in place.
  const std::wstring temp = WriteTemp(shown, directory_.wstring(), "." + shown + std::string(kTempMark), contents);
  std::wstring aside;  // the backup in the rescue directory, if it goes there
  if (existed) {
    SetFileAttributesW(temp.c_str(), attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    // A reason here is not yet a failure: the old text goes to the rescue directory instead, and
    // backupAside tells why. If that fails too, the save is given up before the old file is
    // replaced, and the temporary file is deleted here since MoveOver will not run.
    if (const std::string why = BackupBeside(shown, old, oldHolds, options, out); !why.empty()) {
      const std::string backupName = Resolve(shown + ".bak");
      try {
        aside = WriteTemp(shown, rescueDirectory_.wstring(), "nvman-" + shown + ".bak-", old);
        out.backup = Printable(Narrow(aside));
      } catch (const FileError& b) {
        DeleteFileW(temp.c_str());
        throw FileError(shown, "could not be saved: no backup could be made as " + backupName + " (" + why +
                                   "), nor in " + Printable(Narrow(rescueDirectory_.wstring())) + " (" + b.Reason() +
                                   ")");
      }
      out.backupAside = backupName + ": " + why;
    }
  }
  try {
    // On failure MoveOver has already deleted temp, which leaves the copy in the rescue directory
    // to remove.
    MoveOver(shown, temp, path);
  } catch (const FileError&) {
    // The old file stays where it was: a backup of it aside is no longer wanted.
    if (!aside.empty()) DeleteFileW(aside.c_str());
    throw;
  }
  // The save's own result becomes the known state, so the next save does not take it for a change
  // made by another program.
  read_[Upper(shown)] = StampOf(shown);
  return out;
}

SaveOutcome WindowsFileSystem::SaveKeepingBackup(std::string_view name, std::string_view contents,
                                                 const SaveOptions& options) {
  const std::string shown = Resolve(name);
  try {
    return Save(shown, contents, options);
  } catch (const FileError& e) {
    // Whatever went wrong, the old file is as it was; the session's work is kept apart.
    throw FileError(e.File(), e.Reason() + KeepForRescue(*this, shown, contents), e.Errno());
  }
}

}  // namespace nv
