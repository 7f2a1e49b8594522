// The Norva control file "norva.ctl": reading it at start, writing it on Save.
#pragma once

#include <string>
#include <string_view>

#include "config/settings_record.h"

namespace nv {

class FileSystem;

// Fills the record from the contents of a control file: blanks the text
// fields, applies the keyword tests to every line, reads PACKERS blocks and
// derives the three Yes/No states. Forgiving of files written by hand:
// - a keyword line with blanks in front is stored without them;
// - a PACKERS block keeps its first 20 lines and passes over the rest up to
//   ENDPACKERS, so that they are not read as keyword lines;
// - a PACKERS block that runs to the end of the file keeps the lines it read.
void ParseControlFile(std::string_view contents, SettingsRecord& record);
// True for a line the reader takes for the end of a PACKERS block
// (ENDPACKERS after blanks, in any letter case).
bool EndsPackersBlock(std::string_view line);
// ParseControlFile on "norva.ctl".
void ReadControlFile(FileSystem& files, SettingsRecord& record);

// The NODE line ("NODE " and the addresses) built from the address table, cut to 255.
std::string BuildNodeLine(const NodeAddresses& table);
// The bytes of the control file for the record: stamps the keywords into the
// stamped fields (so the record changes) and lays out the lines in their order.
// NodeLine is written as it stands.
std::string FormatControlFile(SettingsRecord& record);
// Reads QUICKCFG.DAT afresh, builds the NODE line and replaces "norva.ctl"
// safely. The caller ends the program afterwards.
void WriteControlFile(FileSystem& files, SettingsRecord& record);

}  // namespace nv
