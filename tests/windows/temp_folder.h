// A folder of its own for a test, under %TEMP%, removed with what it holds.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace nv::test {

class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    // The process id keeps test processes apart, the counter folders within one: CreateDirectoryW
    // fails on an existing name, so two folders begun in the same tick end in n and n + 1.
    for (unsigned n = GetTickCount();; ++n) {
      path_ = std::filesystem::path(temp) /
              (L"nvman-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n));
      if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    // Read-only files first made writable, or they would stay.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // The error code overload reports a failed removal there instead of throwing out of the
    // destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would hold the same path, and whichever went first would delete the other's folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void Write(const std::string& name, const std::string& bytes) const {
    // Binary, so that "\r\n" is not written as "\r\r\n"; the temporary stream closes the file
    // before Write returns.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    // A file that cannot be opened reads as an empty string, just as an empty one does.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(path_ / name); }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace nv::test
