// Placeholder until the configuration store lands.
#include "config/bbs_config.h"

#include "platform/file_system.h"

namespace nv {

NodeAddresses ParseBbsConfig(std::string_view) { return {}; }

void ReadBbsConfig(FileSystem& files, NodeAddresses& table) {
  table = ParseBbsConfig(files.ReadBlock("quickcfg.dat", 0, kBbsRecordSize));
}

}  // namespace nv
