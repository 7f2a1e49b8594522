/*
 * Keeps a map from upper-case names to contents and serves the file system calls from it. Every
 * lookup and store passes its name through Upper, so "a.dat" and "A.DAT" are one file.
 */
#include "support/memory_files.h"

#include <algorithm>

namespace nv::test {
namespace {

std::string Upper(std::string_view name) {
  std::string s(name);
  // Only the letters a to z change; other bytes, accented letters included, stay as they are.
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

void MemoryFiles::Put(std::string_view name, std::string contents) { files_[Upper(name)] = std::move(contents); }

const std::string& MemoryFiles::Contents(std::string_view name) const {
  auto it = files_.find(Upper(name));
  if (it == files_.end()) throw FileError(std::string(name), "could not be opened (No such file or directory)");
  return it->second;
}

bool MemoryFiles::Exists(std::string_view name) { return !name.empty() && files_.count(Upper(name)) != 0; }

std::string MemoryFiles::ReadFile(std::string_view name) { return Contents(name); }

std::string MemoryFiles::ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) {
  const std::string& data = Contents(name);
  // The block always has the size asked for, zeros filling what lies past the end: 4 bytes from
  // offset 8 of a 10-byte file give two bytes and two zeros.
  std::string block(size, '\0');
  if (offset < data.size()) {
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(size, data.size() - offset));
    block.replace(0, have, data, static_cast<std::size_t>(offset), have);
  }
  return block;
}

void MemoryFiles::ReplaceFile(std::string_view name, std::string_view contents) {
  // Stored before the callback runs, so the callback already finds the new contents. It gets the
  // name as the caller spelled it.
  files_[Upper(name)] = std::string(contents);
  if (onReplace) onReplace(name, contents);
}

// An existing file keeps its contents.
void MemoryFiles::CreateIfMissing(std::string_view name) { files_.try_emplace(Upper(name)); }

}  // namespace nv::test
