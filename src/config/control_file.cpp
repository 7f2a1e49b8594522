#include "config/control_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "config/bbs_config.h"
#include "config/lines_left_out.h"
#include "config/settings_catalogue.h"
#include "platform/file_system.h"
#include "platform/text_lines.h"

namespace nv {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A stamped field's line: the upper-case keyword written over characters 1..k
// (the field keeps it), then the field without its trailing blanks.
std::string Stamped(TextField& field, std::string_view keyword) {
  field.StampKeyword(keyword);
  return std::string(TrimRight(field.Text()));
}

std::string AsDecimal(std::int16_t n) { return std::to_string(static_cast<int>(n)); }

}  // namespace

void ReadControlFile(FileSystem& files, SettingsRecord& record) {
  ParseControlFile(files.ReadFile(kControlFileName), record);
}

void ReadControlFileNoting(FileSystem& files, SettingsRecord& record, ControlFileOrigin& origin,
                           std::string* kept) {
  try {
    std::string contents = files.ReadFileAndStamp(kControlFileName, origin.stamp);
    LeftOutFinder finder(kReportedLines);
    ParseControlFileNoting(contents, record, [&finder](const LineUse& use) { finder.Take(use); });
    finder.Finish();
    origin.read = true;
    origin.name = files.NameOnDisk(kControlFileName);
    origin.leftOut = std::move(finder.Lines());
    origin.moreLeftOut = finder.Count() - origin.leftOut.size();
    if (kept) *kept = std::move(contents);
  } catch (const std::bad_alloc&) {
    // A file too large for the memory the program may have is an error of that file.
    throw FileError(files.NameOnDisk(kControlFileName), "could not be read (" + std::string(std::strerror(ENOMEM)) + ")",
                    ENOMEM);
  }
}

std::string BuildNodeLine(const NodeAddresses& table) {
  constexpr std::size_t kLongest = 255;
  std::string line = "NODE ";
  std::int16_t previousZone = table.Zone[1];
  for (int i = 1; i <= kAddressSlots; ++i) {
    const bool used = IsSlotUsed(table, i);
    std::string address;
    if (used && (i == 1 || table.Zone[i] != previousZone)) address += AsDecimal(table.Zone[i]) + ":";
    if (used) {
      address += AsDecimal(table.Net[i]) + "/" + AsDecimal(table.Node[i]);
      // An empty slot (its numbers add up to 0 with a point that is not 0)
      // gives no stray ".point" of its own.
      if (table.Point[i] != 0) {
        address += '.';
        address += AsDecimal(table.Point[i]);
      }
    }
    // An address that does not fit whole ends the line: a part of one would be
    // another address ("2:28" of "2:280/1"). The later ones go with it, since
    // they may leave out a zone that this one gives.
    if (line.size() + address.size() > kLongest) break;
    if (used) previousZone = table.Zone[i];
    line += address;
    line += ' ';
  }
  if (line.size() > kLongest) line.resize(kLongest);  // only blanks are cut here
  return line;
}

namespace {

// The file's lines in their order. Adding a setting puts its item here, where
// the file carries its line.
using Written = WrittenLine::Kind;
constexpr auto kWrittenLines = std::to_array<WrittenLine>({
    {Written::Header},
    {Written::Setting, kNodeItem},
    {Written::Archiver},
    {Written::ArcCommands},
    {Written::Setting, kLockItem},
    {Written::BossNode},
    {Written::Setting, kPointNetItem},
    {Written::Setting, kZoneStripItem},
    {Written::Setting, kUseLogItem},
    {Written::Setting, kLogPathItem},
    {Written::Setting, kPacketPathItem},
    {Written::Setting, kPacketSizeItem},
    {Written::Setting, kKdpPathItem},
    {Written::Packers},
    {Written::Setting, kDupPathItem},
    {Written::Setting, kMailPathItem},
    {Written::Setting, kFilesPathItem},
    {Written::Setting, kArchivePathItem},
    {Written::Setting, kOutboundPathItem},
    {Written::Setting, kQuickBBSPathItem},
});

}  // namespace

std::span<const WrittenLine> WrittenLines() { return kWrittenLines; }

std::string FormatControlFile(SettingsRecord& r) {
  std::string out;
  auto put = [&out](std::string_view line) {
    out.append(line);
    out.append(kLineEnd);
  };
  auto putAsStored = [&put](const TextField& field) {
    if (field.IsSet()) put(TrimRight(field.Text()));
  };
  // The NODE line is written as it stands, a switch is its bare keyword while
  // it is on, a path or number line gets its keyword stamped.
  auto putSetting = [&put, &r](const Setting& s) {
    TextField& field = r.*(s.field);
    if (s.kind == SettingKind::NodeAddresses) {
      put(TrimRight(field.Text()));
    } else if (s.kind == SettingKind::Switch) {
      if (r.*(s.state) == kYes) put(s.keyword);
    } else if (field.IsSet()) {
      put(Stamped(field, s.keyword));
    }
  };

  for (const WrittenLine& line : kWrittenLines) {
    switch (line.kind) {
      case WrittenLine::Kind::Header: put(kControlFileHeader); break;
      case WrittenLine::Kind::Setting: putSetting(SettingOfItem(line.item)); break;
      case WrittenLine::Kind::Archiver: putAsStored(r.Archiver); break;
      case WrittenLine::Kind::ArcCommands:
        for (int i = 1; i <= kArchivers; ++i) putAsStored(r.ArcCommands[i]);
        break;
      case WrittenLine::Kind::BossNode:
        if (r.BossNode.IsSet()) put(r.BossNode.Text());
        break;
      case WrittenLine::Kind::Packers: {
        // The count never exceeds the table; a larger one must not read past it.
        const int packers = std::clamp<int>(r.PackerCount, 0, kMaxPackers);
        if (packers > 0) {
          put(kPackersKeyword);
          for (int i = 1; i <= packers; ++i) put(TrimRight(r.Packers[i].Text()));
          put(kEndPackersKeyword);
        }
        break;
      }
    }
  }
  return out;
}

std::string ControlFileBytes(FileSystem& files, SettingsRecord& record) {
  // A QUICKCFG.DAT that cannot be read throws here, before anything is written.
  ReadBbsConfig(files, record.AddressTable);
  record.NodeLine.Assign(BuildNodeLine(record.AddressTable));
  return FormatControlFile(record);
}

SaveOutcome WriteControlFile(FileSystem& files, SettingsRecord& record, std::optional<bool> readHoldsLinesLeftOut) {
  std::string bytes;
  try {
    bytes = ControlFileBytes(files, record);
  } catch (const FileError& e) {
    // Nothing is written, and nothing of the session is lost: the file as it
    // would have been written is kept, with the NODE line of the last
    // QUICKCFG.DAT read, or the control file's own when none was read.
    const bool fromBbs = record.AddressTable.fromFile;
    if (fromBbs) record.NodeLine.Assign(BuildNodeLine(record.AddressTable));
    const std::string name = files.NameOnDisk(kControlFileName);
    const std::string node = fromBbs ? "QUICKCFG.DAT as nvman last read it" : name + " as nvman read it";
    throw FileError(e.File(), e.Reason() + "; " + name + " was not saved" +
                                  KeepForRescue(files, kControlFileName, FormatControlFile(record),
                                                ", with the NODE line of " + node),
                    e.Errno());
  }
  SaveOptions options;
  options.holdsLinesLeftOut = HoldsLinesLeftOut;
  options.asReadHoldsLinesLeftOut = readHoldsLinesLeftOut;
  return files.SaveKeepingBackup(kControlFileName, bytes, options);
}

}  // namespace nv
