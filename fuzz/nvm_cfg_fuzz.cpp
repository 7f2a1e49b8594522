// The NVM.CFG reader on any bytes: a number or a FileError for a file that
// holds no item at all, nothing else; and a number written reads back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "config/nvm_cfg.h"
#include "platform/file_system.h"

namespace {

void Broken(const char* what) {
  std::fprintf(stderr, "broken property: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::int16_t choice = 0;
  try {
    choice = nv::ParseMailerChoice(input);
  } catch (const nv::FileError& e) {
    // Only a file of nothing but blanks, tabs and line ends holds no number.
    if (input.find_first_not_of(" \t\r\n") != std::string_view::npos) Broken("FileError for a file with an item");
    if (e.File() != "NVM.CFG") Broken("the error does not name NVM.CFG");
    return 0;
  }
  if (nv::ParseMailerChoice(nv::FormatMailerChoice(choice)) != choice) Broken("a written number reads back differently");
  return 0;
}
