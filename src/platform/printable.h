// Bytes from outside the program (a file's line or name, a directory given on
// the command line, TMPDIR, another process's name) made safe to show on a
// terminal or in a message: no byte of them may act on the terminal.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace nv {

// Printable ASCII (20h to 7Eh) as it is, every other byte as \xHH (upper-case
// hex), so that the text stays readable and no escape, bell or C1 byte gets
// through. With a limit, only the first limit bytes are shown, then "...".
std::string Printable(std::string_view bytes, std::size_t limit = std::string_view::npos);
// Text in UTF-8 (the words of a command line, the strings of a JSON file)
// made safe in the same way, for a message: printable ASCII and line ends as
// they are; every character from U+00A0 on as itself where utf8 (the message
// goes where UTF-8 is shown, or to a file), as \xHH of its bytes otherwise;
// control codes (C0, DEL, C1) and bytes that are no UTF-8 as \xHH.
std::string PrintableUtf8(std::string_view text, bool utf8);
// The message of an error that no file error names (memory exhausted, a
// fault of the program), as printable text.
std::string ErrorText(const std::exception& error);
// The two upper-case hex digits of a byte, as Printable writes it and as the
// screen pictures show an attribute ("4F").
std::string HexByte(unsigned char byte);

}  // namespace nv
