// Text between the program's UTF-8 strings and the UTF-16 of the Windows API,
// and the system's error messages.
#pragma once

#include <string>
#include <string_view>

namespace nv {

// UTF-8 as UTF-16; bytes that are no valid UTF-8 become U+FFFD.
std::wstring Widen(std::string_view text);
// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);
// The system's text for an error code (GetLastError), in English where the
// system has it, without the line end: "Access is denied."
std::string SystemErrorText(unsigned long error);

}  // namespace nv
