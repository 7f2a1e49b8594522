// Pieces the two halves of the file layer share: file_system.cpp (names,
// reading, replacing) and file_save.cpp (the save of the control file).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "posix/directory_file_system.h"
#include "posix/file_route.h"

namespace nv::files {

std::string ErrnoText(int err);
// Throws FileError(shown, "what (the error's text)").
[[noreturn]] void Fail(const std::string& shown, const char* what, int err);
// "it is a directory", "it is a FIFO", ...
std::string NotRegular(mode_t mode);
FileStamp StampFrom(const struct stat& st);
// a to z made upper case.
std::string Upper(std::string_view name);

// The program's mark in the names of its temporary files: without it, a
// user's own hidden copy such as ".norva.ctl.backup" would look like the
// left-over of a killed save and be removed.
constexpr std::string_view kTempMark = ".nvman-";
// ".name.nvman-XXXXXX", beside the file called name.
std::string TempTemplate(const std::string& name);
// Fills the XXXXXX at the end of name with random letters and digits.
void FillTemplate(std::string& name);

// A path of the directory and name, as printable text for a message.
std::string PathShown(const std::filesystem::path& directory, const std::string& name);
// The texts of the links of a way, quoted, as printable text.
std::string LinksShown(const Way& way);

// The creation of a new file failed: the directory takes no new file (or
// the name is taken); the errno tells which.
class TempNotCreated : public FileError {
 public:
  using FileError::FileError;
};

}  // namespace nv::files

namespace nv {

// A file about to be written: where its name leads now, and what is there.
struct DirectoryFileSystem::Target {
  std::string asked;  // the name as the program asked for it
  std::string shown;  // its name on disk, for messages
  Route route;
  bool existed = false;  // a regular file is there
  struct stat st {};     // what it is: as examined, then as read
  // The text there holds lines a Save leaves out (see SaveOptions).
  bool holdsLinesLeftOut = false;
};

// A new file written in full and flushed to disk, under its name in a
// directory. Locked (flock) while this lives, so that the clean-up of another
// save, which removes only files nobody holds, leaves it alone; removed when
// this goes unless kept.
struct DirectoryFileSystem::TempFile {
  TempFile() = default;
  TempFile(TempFile&& other) noexcept
      : directory(std::move(other.directory)), name(std::move(other.name)), lock(std::move(other.lock)),
        kept(other.kept) {
    other.name.clear();
  }
  TempFile& operator=(TempFile&& other) noexcept {
    if (this != &other) {
      Remove();
      directory = std::move(other.directory);
      name = std::move(other.name);
      lock = std::move(other.lock);
      kept = other.kept;
      other.name.clear();
    }
    return *this;
  }
  ~TempFile() {
    if (!kept) Remove();
  }
  void Keep() { kept = true; }
  void Remove();

  Descriptor directory;  // a descriptor of its own of the directory
  std::string name;
  Descriptor lock;
  bool kept = false;
};

}  // namespace nv
