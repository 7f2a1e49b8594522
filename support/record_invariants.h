// The invariants of the settings record and the program state that every
// screen must keep, whatever keys it is given or file it has read: every text
// field exactly its width, PackerCount 0..20, the three states 1 or 2, the
// menu-bar item 1..3; and what a save must carry over. Header only and free
// of the test framework, so that the fuzz targets use it too.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "app/program.h"
#include "config/control_file.h"
#include "config/settings_record.h"

namespace nv::test {

// The first broken invariant of the record, or an empty text when none is.
inline std::string RecordInvariantFault(const SettingsRecord& r) {
  using Field = TextField SettingsRecord::*;
  static const std::pair<const char*, std::pair<Field, std::size_t>> kFields[] = {
      {"NodeLine", {&SettingsRecord::NodeLine, 255}},
      {"LockLine", {&SettingsRecord::LockLine, 4}},
      {"Archiver", {&SettingsRecord::Archiver, 25}},
      {"ZoneStripLine", {&SettingsRecord::ZoneStripLine, 9}},
      {"PointNet", {&SettingsRecord::PointNet, 14}},
      {"BossNode", {&SettingsRecord::BossNode, 8}},
      {"PacketPath", {&SettingsRecord::PacketPath, 50}},
      {"PacketSize", {&SettingsRecord::PacketSize, 16}},
      {"KdpPath", {&SettingsRecord::KdpPath, 50}},
      {"UseLogLine", {&SettingsRecord::UseLogLine, 6}},
      {"LogPath", {&SettingsRecord::LogPath, 50}},
      {"DupPath", {&SettingsRecord::DupPath, 50}},
      {"MailPath", {&SettingsRecord::MailPath, 50}},
      {"FilesPath", {&SettingsRecord::FilesPath, 50}},
      {"ArchivePath", {&SettingsRecord::ArchivePath, 50}},
      {"QuickBBSPath", {&SettingsRecord::QuickBBSPath, 50}},
      {"OutboundPath", {&SettingsRecord::OutboundPath, 50}},
  };
  for (const auto& [name, field] : kFields) {
    const TextField& f = r.*(field.first);
    if (f.Text().size() != field.second) {
      return std::string(name) + " is " + std::to_string(f.Text().size()) + " characters wide, not " +
             std::to_string(field.second);
    }
  }
  for (std::size_t i = 0; i < r.ArcCommands.size(); ++i) {
    if (r.ArcCommands[i].Text().size() != 30) return "ArcCommands " + std::to_string(i) + " is not 30 wide";
  }
  for (std::size_t i = 0; i < r.Packers.size(); ++i) {
    if (r.Packers[i].Text().size() != 35) return "Packers " + std::to_string(i) + " is not 35 wide";
  }
  if (r.PackerCount < 0 || r.PackerCount > kMaxPackers) {
    return "PackerCount is " + std::to_string(r.PackerCount);
  }
  const std::pair<const char*, std::int16_t> states[] = {
      {"LockState", r.LockState}, {"ZoneStripState", r.ZoneStripState}, {"UseLogState", r.UseLogState}};
  for (const auto& [name, state] : states) {
    if (state != kNo && state != kYes) return std::string(name) + " is " + std::to_string(state);
  }
  return {};
}

// The record's invariants and the menu-bar item 1..3.
inline std::string ProgramInvariantFault(const Program& p) {
  std::string fault = RecordInvariantFault(p.Settings);
  if (fault.empty() && (p.MenuBarItem < 1 || p.MenuBarItem > 3)) {
    fault = "MenuBarItem is " + std::to_string(p.MenuBarItem);
  }
  return fault;
}

// True when b, read back from the file saved from a, holds every setting a
// save must carry over: every field the writer writes, the three states and
// the packers in use.
inline bool SameSavedSettings(const SettingsRecord& a, const SettingsRecord& b) {
  for (TextField SettingsRecord::*f :
       {&SettingsRecord::NodeLine, &SettingsRecord::Archiver, &SettingsRecord::PointNet, &SettingsRecord::BossNode,
        &SettingsRecord::PacketPath, &SettingsRecord::PacketSize, &SettingsRecord::KdpPath, &SettingsRecord::LogPath,
        &SettingsRecord::DupPath, &SettingsRecord::MailPath, &SettingsRecord::FilesPath, &SettingsRecord::ArchivePath,
        &SettingsRecord::QuickBBSPath, &SettingsRecord::OutboundPath}) {
    if (!(a.*f == b.*f)) return false;
  }
  for (int i = 1; i <= kArchivers; ++i) {
    if (!(a.ArcCommands[i] == b.ArcCommands[i])) return false;
  }
  if (a.LockState != b.LockState || a.ZoneStripState != b.ZoneStripState || a.UseLogState != b.UseLogState) {
    return false;
  }
  if (a.PackerCount != b.PackerCount) return false;
  for (int i = 1; i <= a.PackerCount && i <= kMaxPackers; ++i) {
    if (!(a.Packers[i] == b.Packers[i])) return false;
  }
  return true;
}

// The first fault of a saved control file, or an empty text when it has none:
// it must read back to the same bytes and, when saved is given, to a record
// that holds every setting saved carried.
inline std::string SavedControlFileFault(std::string_view contents, const SettingsRecord* saved) {
  SettingsRecord back;
  ParseControlFile(contents, back);
  if (FormatControlFile(back) != contents) return "the saved control file does not read back to the same file";
  if (saved && !SameSavedSettings(*saved, back)) return "the saved control file reads back to another record";
  return {};
}

}  // namespace nv::test
