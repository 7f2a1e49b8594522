// NVM.CFG, the manager's own settings file: the mailer choice as one number.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nv {

class FileSystem;

// The mailers, by the number the file holds.
constexpr std::int16_t kFrontDoor = 1;
constexpr std::int16_t kBinkley = 2;
constexpr std::int16_t kDBridge = 3;
// The mailers as the Configure menu lists them: entry i - 1 is mailer i.
inline constexpr std::array<std::string_view, 3> kMailerItems = {" Front Door  ", " Binkley     ", " D'Bridge    "};

// The file's contents for a number: a blank (or "-"), the digits, a blank, CR LF.
std::string FormatMailerChoice(std::int16_t choice);

// The first number of the file's contents: leading blanks (and line ends) are
// skipped, the number ends at a blank, a comma or the end of the line. A first
// item that is not a 16-bit number gives 0. Contents with no item at all are an
// error (FileError naming NVM.CFG).
std::int16_t ParseMailerChoice(std::string_view contents);

std::int16_t ReadMailerChoice(FileSystem& files);
void WriteMailerChoice(FileSystem& files, std::int16_t choice);

}  // namespace nv
