// The Norva control file "norva.ctl" on disk: reading it at start (the lines
// as control_file_reader.h reads them, noting what lines_left_out.h finds a
// Save leaves out), writing it on Save.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/control_file_reader.h"
#include "config/lines_left_out.h"
#include "config/settings_record.h"
#include "platform/file_system.h"

namespace nv {

// The control file's name, found in any letter case.
inline constexpr std::string_view kControlFileName = "norva.ctl";
// ParseControlFile on the control file.
void ReadControlFile(FileSystem& files, SettingsRecord& record);

// The control file as start-up read it.
struct ControlFileOrigin {
  bool read = false;
  FileStamp stamp;  // of the file that was read
  std::string name;  // its name on disk, when it was read
  // The lines a Save leaves out, in order: the first kReportedLines of them,
  // and how many more there are.
  std::vector<LeftOutLine> leftOut;
  std::size_t moreLeftOut = 0;
};

// ReadControlFile, noting in origin the file's stamp and the lines a Save
// leaves out, and keeping its bytes in contents when given. A file that does
// not fit into the memory the program may use is a FileError of the file.
void ReadControlFileNoting(FileSystem& files, SettingsRecord& record, ControlFileOrigin& origin,
                           std::string* contents = nullptr);

// The lines of the file in the order the writer lays them out.
struct WrittenLine {
  enum class Kind {
    Header,       // kControlFileHeader
    Setting,      // the line of a settings item
    Archiver,     // the ARCHIVER line as stored
    ArcCommands,  // the archivers' unpack lines as stored, in their order
    BossNode,     // the BOSSNODE line as stored, its blanks kept
    Packers,      // the PACKERS block, when there are packers
  };
  Kind kind;
  int item = 0;  // Setting: the item
};
std::span<const WrittenLine> WrittenLines();

// The NODE line ("NODE " and the addresses) built from the address table: the
// addresses that fit whole into 255 characters, never a part of one.
std::string BuildNodeLine(const NodeAddresses& table);
// The bytes of the control file for the record: stamps the keywords into the
// stamped fields (so the record changes) and lays out the lines in their order.
// NodeLine is written as it stands.
std::string FormatControlFile(SettingsRecord& record);
// The bytes a Save writes now: reads QUICKCFG.DAT afresh, builds the NODE line
// and formats the record.
std::string ControlFileBytes(FileSystem& files, SettingsRecord& record);
// ControlFileBytes, saved over the control file safely, keeping the old file as its
// backup (a backup that holds lines Save leaves out is not replaced by one
// that holds none; readHoldsLinesLeftOut: what the file as read held, when it
// was read). When QUICKCFG.DAT cannot be read, nothing is written and the text
// is kept in a rescue file, with the NODE line of the last QUICKCFG.DAT read
// (the control file's own when none was). The caller ends the program
// afterwards.
SaveOutcome WriteControlFile(FileSystem& files, SettingsRecord& record,
                             std::optional<bool> readHoldsLinesLeftOut = std::nullopt);

}  // namespace nv
