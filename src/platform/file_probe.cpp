/*
 * Cuts the name at its first NUL, or keeps it whole without one, before asking Exists.
 */
#include "platform/file_probe.h"

#include "platform/file_system.h"

namespace nv {

std::int16_t ProbeFile(FileSystem& files, std::string_view nameWithNul) {
  const std::string_view name = nameWithNul.substr(0, nameWithNul.find('\0'));
  if (name.empty()) return -1;
  return files.Exists(name) ? 0 : -1;
}

}  // namespace nv
