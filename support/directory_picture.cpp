/*
 * Records a directory and its direct entries with lstat, then compares two such records field by
 * field. PictureOf is called once before and once after a change, and Differences turns the pair
 * into lines of text. Subdirectories are recorded but not entered, so a change deeper down shows
 * only where it alters the subdirectory's own mode, owner or time.
 */
#include "support/directory_picture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace nv::test {
namespace {

// 2 s and 5 ns give 2000000005, so times compare as one integer.
std::int64_t Ns(const struct timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

DirectoryPicture PictureOf(const std::filesystem::path& directory) {
  DirectoryPicture picture;
  struct stat st {};
  if (::lstat(directory.c_str(), &st) != 0) throw std::runtime_error("cannot look at " + directory.string());
  picture.mode = st.st_mode;
  picture.modifiedNs = Ns(st.st_mtim);
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::filesystem::path& path = entry.path();
    // lstat describes a link itself, so a dangling link is recorded and is no error.
    if (::lstat(path.c_str(), &st) != 0) throw std::runtime_error("cannot look at " + path.string());
    EntryPicture e;
    e.mode = st.st_mode;
    e.owner = st.st_uid;
    e.group = st.st_gid;
    e.modifiedNs = Ns(st.st_mtim);
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      e.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (S_ISLNK(st.st_mode)) {
      e.bytes = std::filesystem::read_symlink(path).string();
    }
    picture.entries[path.filename().string()] = e;
  }
  return picture;
}

std::string Differences(const DirectoryPicture& before, const DirectoryPicture& after,
                        const std::set<std::string>& except) {
  std::string out;
  if (before.mode != after.mode) out += "the directory's mode changed\n";
  if (except.empty() && before.modifiedNs != after.modifiedNs) out += "the directory's modification time changed\n";
  for (const auto& [name, was] : before.entries) {
    if (except.count(name)) continue;
    const auto now = after.entries.find(name);
    // A missing entry has nothing left to compare; a renamed file shows as gone here and as added
    // in the last loop.
    if (now == after.entries.end()) {
      out += name + ": gone\n";
      continue;
    }
    const EntryPicture& is = now->second;
    if (is.mode != was.mode) out += name + ": mode changed\n";
    if (is.owner != was.owner || is.group != was.group) out += name + ": owner changed\n";
    if (is.bytes != was.bytes) out += name + ": bytes changed\n";
    if (is.modifiedNs != was.modifiedNs) out += name + ": modification time changed\n";
  }
  for (const auto& [name, is] : after.entries) {
    if (!except.count(name) && !before.entries.count(name)) out += name + ": added\n";
  }
  return out;
}

}  // namespace nv::test
