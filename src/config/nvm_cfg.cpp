/*
 * Turns the mailer choice into one line of text and back, and reads or replaces the file that
 * holds it. Parsing accepts looser text than formatting produces.
 */
#include "config/nvm_cfg.h"

#include <charconv>

#include "platform/file_system.h"

namespace nv {
namespace {
constexpr const char* kNvmCfg = "NVM.CFG";
}

std::string FormatMailerChoice(std::int16_t choice) {
  const int value = choice;
  // The sign takes the blank's place, so 2 gives " 2 " and -1 gives "-1 ", each before CR LF.
  std::string text = value < 0 ? "-" : " ";
  text += std::to_string(value < 0 ? -value : value);
  text += " \r\n";
  return text;
}

std::int16_t ParseMailerChoice(std::string_view contents) {
  std::size_t pos = contents.find_first_not_of(" \t\r\n");
  if (pos == std::string_view::npos) throw FileError(kNvmCfg, "could not be read (it holds no number)");
  const std::size_t end = contents.find_first_of(" ,\r\n", pos);
  std::string_view item = contents.substr(pos, end == std::string_view::npos ? end : end - pos);
  // from_chars takes a minus but no plus.
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  std::int16_t value = 0;
  const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
  // The whole item must be used up: "2x" gives 0, as does 40000, which overflows 16 bits.
  if (ec != std::errc() || ptr != item.data() + item.size()) return 0;
  return value;
}

std::int16_t ReadMailerChoice(FileSystem& files) { return ParseMailerChoice(files.ReadFile(kNvmCfg)); }

void WriteMailerChoice(FileSystem& files, std::int16_t choice) {
  files.ReplaceFile(kNvmCfg, FormatMailerChoice(choice));
}

}  // namespace nv
