#include "config/settings_record.h"

namespace nv {

void SettingsRecord::BlankTextFields() {
  for (TextField* f : {&DupPath, &MailPath, &FilesPath, &ArchivePath, &OutboundPath, &QuickBBSPath,
                       &UseLogLine, &LogPath, &PacketPath, &PacketSize, &KdpPath}) {
    f->Clear();
  }
  for (int i = 1; i <= kArchivers; ++i) ArcCommands[i].Clear();
  for (TextField* f : {&PointNet, &BossNode, &NodeLine, &LockLine, &Archiver, &ZoneStripLine}) f->Clear();
}

void SettingsRecord::DeriveStates() {
  LockState = LockLine.IsSet() ? kYes : kNo;
  ZoneStripState = ZoneStripLine.IsSet() ? kYes : kNo;
  UseLogState = UseLogLine.IsSet() ? kYes : kNo;
}

bool IsSlotUsed(const NodeAddresses& table, int slot) {
  const auto sum = static_cast<std::uint16_t>(
      static_cast<std::uint16_t>(table.Zone[slot]) + static_cast<std::uint16_t>(table.Net[slot]) +
      static_cast<std::uint16_t>(table.Node[slot]) + static_cast<std::uint16_t>(table.Point[slot]));
  return sum != 0;
}

}  // namespace nv
