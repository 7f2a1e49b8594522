// The control-file reader on any bytes: it must not crash, must leave the
// record's invariants intact, and what the writer makes of the record must
// read back to the same file: format(parse(format(parse(x)))) is
// format(parse(x)), byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/control_file.h"
#include "support/record_invariants.h"

namespace {

void Broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "broken property: %s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  nv::SettingsRecord record;
  nv::ParseControlFile(input, record);
  if (std::string fault = nv::test::RecordInvariantFault(record); !fault.empty()) Broken("read", fault);

  const std::string first = nv::FormatControlFile(record);
  if (first.size() < 2 || first.compare(first.size() - 2, 2, "\r\n") != 0) Broken("written", "no CR LF at the end");

  nv::SettingsRecord again;
  nv::ParseControlFile(first, again);
  if (std::string fault = nv::test::RecordInvariantFault(again); !fault.empty()) Broken("read back", fault);
  const std::string second = nv::FormatControlFile(again);
  if (second != first) Broken("round trip", "the file written from the read-back record differs");
  return 0;
}
