// The help viewer on any help file: ShowHelp on a headless program whose
// nv_man.hlp holds the input, for several pages and top rows. It must stay on
// the screen, show every byte of a line as the character it is (a control
// byte of the file is a glyph, never a bell or a cursor move), and ring no bell.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/program.h"
#include "fields/help.h"
#include "platform/file_system.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "support/memory_files.h"

namespace {

void Broken(const char* what, int page, int topRow) {
  std::fprintf(stderr, "broken property: %s (page %d, top row %d)\n", what, page, topRow);
  std::abort();
}

void Check(nv::Program& p, const std::string& file, int page, int topRow) {
  nv::ShowHelp(p, page, topRow);
  if (p.screen.BellCount() != 0) Broken("a bell rang", page, topRow);

  std::string record(nv::kHelpRecordSize, '\0');
  if (page >= 1) {
    const std::uint64_t at = static_cast<std::uint64_t>(page - 1) * nv::kHelpRecordSize;
    if (at < file.size()) record = file.substr(static_cast<std::size_t>(at), nv::kHelpRecordSize);
    record.resize(nv::kHelpRecordSize, '\0');
  }
  const int room = nv::TextScreen::kRows - 1 - topRow - 1;
  const int lines = std::min(nv::HelpPageLength(record), room);
  for (int j = 1; j <= lines; ++j) {
    for (int c = 0; c < nv::kHelpLineWidth; ++c) {
      const auto want = static_cast<std::uint8_t>(record[static_cast<std::size_t>((j - 1) * nv::kHelpLineWidth + c)]);
      if (p.screen.At(topRow + j, 9 + c).ch != want) Broken("a line is not shown byte for byte", page, topRow);
    }
  }
  // The frame's bottom right corner closes the box below the last line.
  const int bottom = topRow + std::max(lines, 1) + 1;
  if (p.screen.At(bottom, 71).ch != 0xBC) Broken("the box is not closed where it should be", page, topRow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  nv::test::MemoryFiles files;
  files.Put(nv::kHelpFileName, file);
  files.onReplace = [](std::string_view, std::string_view) { std::abort(); };  // help is only read
  nv::TextScreen screen;
  nv::ScriptedKeyboard keys;
  nv::Program p(screen, keys, files);
  p.MonoMode = size > 0 && (data[0] & 1) ? 1 : 0;

  const int pastEnd = static_cast<int>(size / nv::kHelpRecordSize) + 1;
  const int fromInput = size >= 2 ? (data[size - 1] | (data[size - 2] << 8)) : 3;
  // The top rows the screens use, and the lowest that leaves room for a line.
  const int topRows[] = {3, 6, 15, 22};
  int choice = size > 0 ? data[0] >> 1 : 0;
  for (int page : {1, 2, pastEnd, fromInput, INT_MAX}) {
    Check(p, file, page, topRows[choice % 4]);
    choice /= 4;
    if (choice == 0) choice = page;
  }
  return 0;
}
