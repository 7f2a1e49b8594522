#include "config/bbs_config.h"

#include <cstdint>

#include "platform/file_system.h"

namespace nv {
namespace {

constexpr std::size_t kZoneOffset = 1333;
constexpr std::size_t kNetOffset = 1355;
constexpr std::size_t kNodeOffset = 1377;
constexpr std::size_t kPointOffset = 1399;

// The little-endian 16-bit signed number at offset; bytes the record does not
// hold count as 0.
std::int16_t NumberAt(std::string_view record, std::size_t offset) {
  auto byte = [&record](std::size_t at) -> unsigned {
    return at < record.size() ? static_cast<unsigned char>(record[at]) : 0u;
  };
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(byte(offset) | (byte(offset + 1) << 8)));
}

}  // namespace

NodeAddresses ParseBbsConfig(std::string_view record) {
  NodeAddresses table;
  for (int i = 1; i <= kAddressSlots; ++i) {
    const std::size_t at = 2 * static_cast<std::size_t>(i - 1);
    table.Zone[i] = NumberAt(record, kZoneOffset + at);
    table.Net[i] = NumberAt(record, kNetOffset + at);
    table.Node[i] = NumberAt(record, kNodeOffset + at);
    table.Point[i] = NumberAt(record, kPointOffset + at);
  }
  return table;
}

void ReadBbsConfig(FileSystem& files, NodeAddresses& table) {
  table = ParseBbsConfig(files.ReadBlock("quickcfg.dat", 0, kBbsRecordSize));
}

}  // namespace nv
