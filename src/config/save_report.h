// What a Save leaves out of the control file as it was read, told on standard
// error once the terminal has been given back: comments, blank lines, keywords
// not known, lines a later one replaced, packers beyond the twentieth, values
// cut to their field's width and switch lines saved as the bare keyword. The
// header and the NODE line, which every Save writes anew, are not told. Also
// told: that someone else changed the file since it was read (the backup holds
// that version), where the backup went when it could not be made beside the
// file, an older backup kept under a numbered name, permissions or an owner
// the new file could not be given, and that a save was written in place, not
// atomically.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/control_file.h"
#include "config/settings_record.h"
#include "platform/file_system.h"

namespace nv {

// One line of the file as read that the saved file does not carry.
struct LeftOutLine {
  std::size_t number = 0;  // counted from 1
  std::string why;
  std::string text;  // the line as read
  bool operator==(const LeftOutLine&) const = default;
};

// The control file as start-up read it.
struct ControlFileOrigin {
  bool read = false;
  FileStamp stamp;  // of the file that was read
  // The lines a Save leaves out, in order: the first kReportedLines of them,
  // and how many more there are.
  std::vector<LeftOutLine> leftOut;
  std::size_t moreLeftOut = 0;
};

// The lines a Save will not carry, from what the reader made of each line.
std::vector<LeftOutLine> LinesLeftOut(const std::vector<LineUse>& uses);
// True for a control file that holds lines a Save does not carry (one written
// by hand): what the file layer asks before it replaces a backup.
bool HoldsLinesLeftOut(std::string_view contents);

// ReadControlFile, noting what was read in origin. A file that does not fit
// into the memory the program may use is a FileError of the file.
void ReadControlFileNoting(FileSystem& files, SettingsRecord& record, ControlFileOrigin& origin);

// The most lines the report lists; the rest are counted.
constexpr std::size_t kReportedLines = 20;

// The report after a Save: empty when nothing was left out, nothing changed
// under the program and the save was atomic.
std::string SaveReport(const ControlFileOrigin& origin, const SaveOutcome& outcome);
// The report of a dry run of a Save of the file called name.
std::string DryRunReport(const ControlFileOrigin& origin, const std::string& name);

}  // namespace nv
