// The BBS configuration reader on any bytes: missing bytes read as 0, bytes
// behind record 1 are not looked at, and the NODE line built from the table
// fits its field and reads back as written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/bbs_config.h"
#include "config/control_file.h"
#include "support/record_invariants.h"

namespace {

void Broken(const char* what) {
  std::fprintf(stderr, "broken property: %s\n", what);
  std::abort();
}

bool SameTable(const nv::NodeAddresses& a, const nv::NodeAddresses& b) {
  return a.Zone == b.Zone && a.Net == b.Net && a.Node == b.Node && a.Point == b.Point;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const nv::NodeAddresses table = nv::ParseBbsConfig(input);

  // A short file reads as if padded with zeros; a long one as its first record.
  std::string record(input.substr(0, nv::kBbsRecordSize));
  record.resize(nv::kBbsRecordSize, '\0');
  if (!SameTable(table, nv::ParseBbsConfig(record))) Broken("record 1 padded with zeros reads differently");

  const std::string line = nv::BuildNodeLine(table);
  if (line.size() > 255 || line.compare(0, 5, "NODE ") != 0) Broken("NODE line shape");

  // The NODE line as the writer puts it into the file, and as the reader takes it back.
  nv::SettingsRecord r;
  r.AddressTable = table;
  r.NodeLine.Assign(line);
  const std::string file = nv::FormatControlFile(r);
  nv::SettingsRecord back;
  nv::ParseControlFile(file, back);
  if (!nv::test::RecordInvariantFault(back).empty()) Broken("record invariants");
  if (std::string(nv::TrimRight(back.NodeLine.Text())) != std::string(nv::TrimRight(line))) {
    Broken("NODE line does not read back");
  }
  return 0;
}
