// The file probe of start-up: whether a file or directory of a name exists.
#pragma once

#include <cstdint>
#include <string_view>

namespace nv {

class FileSystem;

// 0 when a file or directory of that name exists, -1 otherwise. The caller
// ends the name with a NUL character; an empty name is -1 at once.
std::int16_t ProbeFile(FileSystem& files, std::string_view nameWithNul);

}  // namespace nv
