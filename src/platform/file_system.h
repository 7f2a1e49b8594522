// The files of the program. Every file is named without a directory and looked
// up in one directory (the current one when the program runs) without regard to
// letter case, also on case-sensitive file systems: "norva.ctl" finds NORVA.CTL.
// A file that exists is read and replaced under the name it already has; a new
// file gets the name as the program spells it.
//
// Every failure throws FileError, which names the file and says what went wrong.
#pragma once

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
  FileError(std::string file, std::string reason);
  const std::string& File() const { return file_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string file_;
  std::string reason_;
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
  // written is refused, as opening it for writing would be.
  virtual void ReplaceFile(std::string_view name, std::string_view contents) = 0;
  // Creates an empty file of that name unless one exists.
  virtual void CreateIfMissing(std::string_view name) = 0;
};

// The lines of a text file: each ends in CR LF or LF alone; a last line without
// a line end is a line too. Other bytes (a lone CR included) belong to the line.
std::vector<std::string> SplitTextLines(std::string_view data);

// The files of one directory, on POSIX.
class DirectoryFileSystem : public FileSystem {
 public:
  explicit DirectoryFileSystem(std::filesystem::path directory = ".");

  bool Exists(std::string_view name) override;
  std::string ReadFile(std::string_view name) override;
  std::string ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) override;
  void ReplaceFile(std::string_view name, std::string_view contents) override;
  void CreateIfMissing(std::string_view name) override;

  // The name the file has on disk: the existing entry that matches case-blind
  // (an exact match first), or the name as given when there is none.
  std::string Resolve(std::string_view name) const;
  const std::filesystem::path& Directory() const { return directory_; }

 protected:
  // The system calls of a save, one per step, so that tests can make each fail.
  virtual int CreateTemp(std::string& pathTemplate);  // mkstemp
  virtual ssize_t WriteSome(int fd, const char* data, std::size_t size);
  virtual int Flush(int fd);  // fsync
  virtual int CloseFile(int fd);
  virtual int RenameFile(const std::string& from, const std::string& to);

 private:
  std::filesystem::path PathOf(std::string_view name) const;

  std::filesystem::path directory_;
};

}  // namespace nv
