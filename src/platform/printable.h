// Bytes from outside the program (a file's line or name, a directory given on
// the command line, TMPDIR, another process's name) made safe to show on a
// terminal or in a message: no byte of them may act on the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nv {

// Printable ASCII (20h to 7Eh) as it is, every other byte as \xHH (upper-case
// hex), so that the text stays readable and no escape, bell or C1 byte gets
// through. With a limit, only the first limit bytes are shown, then "...".
std::string Printable(std::string_view bytes, std::size_t limit = std::string_view::npos);
// The two upper-case hex digits of a byte, as Printable writes it and as the
// screen pictures show an attribute ("4F").
std::string HexByte(unsigned char byte);

}  // namespace nv
