// Text attributes and the file probe.
#pragma once

#include <cstdint>
#include <string_view>

namespace nv {

class FileSystem;

// fg + (bg AND 15) x 16. The foreground is not masked: above 15 it carries
// into the background bits, as the original's callers may rely on.
std::int16_t MakeAttr(std::int16_t fg, std::int16_t bg);

// 0 when a file or directory of that name exists, -1 otherwise. The caller
// ends the name with a NUL character; an empty name is -1 at once.
std::int16_t ProbeFile(FileSystem& files, std::string_view nameWithNul);

}  // namespace nv
