/*
 * Converts the address table to and from its fixed binary record. Parsing and formatting use the
 * same offsets, so a formatted record parses back to the same numbers. Reading from disk adds the
 * fromFile mark, which parsing alone does not set.
 */
#include "config/bbs_config.h"

#include <cstdint>

#include "platform/file_system.h"

namespace nv {
namespace {

// The little-endian 16-bit signed number at offset; bytes the record does not
// hold count as 0.
std::int16_t NumberAt(std::string_view record, std::size_t offset) {
  auto byte = [&record](std::size_t at) -> unsigned {
    return at < record.size() ? static_cast<unsigned char>(record[at]) : 0u;
  };
  // Low byte first: 18h 01h gives 280, and FFh FFh gives -1.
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

std::string FormatBbsConfig(const NodeAddresses& table) {
  std::string record(kBbsRecordSize, '\0');
  auto put = [&record](std::size_t at, std::int16_t number) {
    const auto value = static_cast<std::uint16_t>(number);
    record[at] = static_cast<char>(value & 0xFF);
    record[at + 1] = static_cast<char>(value >> 8);
  };
  for (int i = 1; i <= kAddressSlots; ++i) {
    // Slot 11 lies 20 bytes into its table, so its point fills bytes 1419 and 1420, the last of
    // the record.
    const std::size_t at = 2 * static_cast<std::size_t>(i - 1);
    put(kZoneOffset + at, table.Zone[i]);
    put(kNetOffset + at, table.Net[i]);
    put(kNodeOffset + at, table.Node[i]);
    put(kPointOffset + at, table.Point[i]);
  }
  return record;
}

void ReadBbsConfig(FileSystem& files, NodeAddresses& table) {
  // When ReadBlock throws, the table keeps its earlier numbers and mark; WriteControlFile builds
  // its rescue copy from them.
  table = ParseBbsConfig(files.ReadBlock("quickcfg.dat", 0, kBbsRecordSize));
  table.fromFile = true;
}

}  // namespace nv
