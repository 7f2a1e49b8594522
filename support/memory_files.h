// Files in memory, named without regard to letter case as the program's file
// layer names them, for fuzz targets and tests that need no disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace nv::test {

class MemoryFiles : public FileSystem {
 public:
  // Called with every replaced file's name and new contents.
  std::function<void(std::string_view name, std::string_view contents)> onReplace;

  // Puts a file in place, under any letter case of its name.
  void Put(std::string_view name, std::string contents);
  // The file's contents; throws FileError as reading a missing file does.
  const std::string& Contents(std::string_view name) const;

  bool Exists(std::string_view name) override;
  std::string ReadFile(std::string_view name) override;
  std::string ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) override;
  void ReplaceFile(std::string_view name, std::string_view contents) override;
  void CreateIfMissing(std::string_view name) override;

 private:
  std::map<std::string, std::string> files_;  // by upper-case name
};

}  // namespace nv::test
