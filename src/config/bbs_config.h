// The BBS package's configuration "QUICKCFG.DAT": the system's addresses.
#pragma once

#include <string_view>

#include "config/settings_record.h"

namespace nv {

class FileSystem;

constexpr int kBbsRecordSize = 1421;

// The address table from the bytes of record 1 (missing bytes read as 0).
NodeAddresses ParseBbsConfig(std::string_view record);
// Reads record 1 of "quickcfg.dat" afresh into the table.
void ReadBbsConfig(FileSystem& files, NodeAddresses& table);

}  // namespace nv
