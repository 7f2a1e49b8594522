// The Norva control file "norva.ctl": reading it at start, writing it on Save.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings_record.h"
#include "platform/file_system.h"

namespace nv {

// Where the reader put one line of the file.
struct LineUse {
  enum class Kind {
    Dropped,         // matched no test: a comment, a blank line, a keyword not known
    Field,           // stored in field
    CutAway,         // a keyword line of field whose cut to the field's width no longer reads as one
    PackersStart,    // the PACKERS line of a block
    Packer,          // stored in Packers entry `entry` of the block
    PackerOverflow,  // a line of a PACKERS block beyond the 20th, passed over
    PackersEnd,      // the ENDPACKERS line of a block
  };
  Kind kind = Kind::Dropped;
  std::string raw;                    // the line as read
  const TextField* field = nullptr;   // Field: the field (the last one, should a line match two tests)
  std::string_view keyword;           // Field: the test text that matched
  int entry = 0;                      // Packer: the entry
};

// Fills the record from the contents of a control file: blanks the text
// fields, applies the keyword tests to every line, reads PACKERS blocks and
// derives the three Yes/No states. Forgiving of files written by hand:
// - a keyword line with blanks in front is stored without them;
// - a PACKERS block keeps its first 20 lines and passes over the rest up to
//   ENDPACKERS, so that they are not read as keyword lines;
// - a PACKERS block that runs to the end of the file keeps the lines it read.
// When uses is given, it gets one entry for every line of the file, in order.
void ParseControlFile(std::string_view contents, SettingsRecord& record, std::vector<LineUse>* uses = nullptr);
// True for a line the reader takes for the end of a PACKERS block
// (ENDPACKERS after blanks, in any letter case).
bool EndsPackersBlock(std::string_view line);
// ParseControlFile on "norva.ctl".
void ReadControlFile(FileSystem& files, SettingsRecord& record);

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
// ControlFileBytes, saved over "norva.ctl" safely, keeping the old file as its
// backup. The caller ends the program afterwards.
SaveOutcome WriteControlFile(FileSystem& files, SettingsRecord& record);

}  // namespace nv
