// The BBS package's configuration "QUICKCFG.DAT": the system's addresses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/settings_record.h"

namespace nv {

class FileSystem;

constexpr int kBbsRecordSize = 1421;
// Record 1 keeps the address table as four tables of 11 little-endian 16-bit
// signed numbers, slot 1 first: zones, nets, nodes and points.
constexpr std::size_t kZoneOffset = 1333;
constexpr std::size_t kNetOffset = 1355;
constexpr std::size_t kNodeOffset = 1377;
constexpr std::size_t kPointOffset = 1399;

// The address table from the bytes of record 1 (missing bytes read as 0).
NodeAddresses ParseBbsConfig(std::string_view record);
// Record 1 holding the address table, zeros everywhere else.
std::string FormatBbsConfig(const NodeAddresses& table);
// Reads record 1 of "quickcfg.dat" afresh into the table.
void ReadBbsConfig(FileSystem& files, NodeAddresses& table);

}  // namespace nv
