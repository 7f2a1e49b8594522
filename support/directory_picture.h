// What a directory holds, as a sysop listing it would see it: every entry's
// name, kind, permissions, owner, bytes (a link's text) and modification
// time, and the directory's own permissions and modification time. Two
// pictures are equal when nothing of that changed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace nv::test {

struct EntryPicture {
  mode_t mode = 0;  // kind and permissions
  uid_t owner = 0;
  gid_t group = 0;
  std::string bytes;  // a regular file's contents, a link's text
  std::int64_t modifiedNs = 0;
  bool operator==(const EntryPicture&) const = default;
};

struct DirectoryPicture {
  mode_t mode = 0;
  std::int64_t modifiedNs = 0;
  std::map<std::string, EntryPicture> entries;
  bool operator==(const DirectoryPicture&) const = default;
};

DirectoryPicture PictureOf(const std::filesystem::path& directory);

// What differs between two pictures, one line each ("" when nothing does);
// the names in except are left out of the comparison, and so is the
// directory's modification time, which their change moves.
std::string Differences(const DirectoryPicture& before, const DirectoryPicture& after,
                        const std::set<std::string>& except = {});

}  // namespace nv::test
