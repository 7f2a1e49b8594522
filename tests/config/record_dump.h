// A readable picture of a settings record for test failures: one line per set
// text field (trailing blanks removed), the numbers, and the packers in use.
#pragma once

#include <string>
#include <vector>

#include "config/settings_record.h"

namespace nv::test {

inline std::vector<std::string> DumpRecord(const SettingsRecord& r) {
  std::vector<std::string> out;
  auto field = [&out](const char* name, const TextField& f) {
    if (f.IsSet()) out.push_back(std::string(name) + "=" + std::string(TrimRight(f.Text())));
  };
  field("NodeLine", r.NodeLine);
  field("LockLine", r.LockLine);
  field("Archiver", r.Archiver);
  field("ZoneStripLine", r.ZoneStripLine);
  for (int i = 1; i <= kArchivers; ++i) field(("ArcCommands" + std::to_string(i)).c_str(), r.ArcCommands[i]);
  field("PointNet", r.PointNet);
  field("BossNode", r.BossNode);
  field("PacketPath", r.PacketPath);
  field("PacketSize", r.PacketSize);
  field("KdpPath", r.KdpPath);
  field("UseLogLine", r.UseLogLine);
  field("LogPath", r.LogPath);
  field("DupPath", r.DupPath);
  field("MailPath", r.MailPath);
  field("FilesPath", r.FilesPath);
  field("ArchivePath", r.ArchivePath);
  field("QuickBBSPath", r.QuickBBSPath);
  field("OutboundPath", r.OutboundPath);
  out.push_back("states " + std::to_string(r.LockState) + std::to_string(r.ZoneStripState) +
                std::to_string(r.UseLogState) + " packers " + std::to_string(r.PackerCount));
  for (int i = 1; i <= r.PackerCount && i <= kMaxPackers; ++i) {
    out.push_back("Packers" + std::to_string(i) + "=[" + std::string(TrimRight(r.Packers[i].Text())) + "]");
  }
  return out;
}

}  // namespace nv::test
