// nvman --check: whether the control file is exactly what a Save would write,
// and what a Save would leave out or change when it is not.
#pragma once

#include <filesystem>
#include <string>

namespace nv {

class FileSystem;

struct CheckOutcome {
  // One finding a line or more, each line beginning "nvman: " (the lines of a
  // file listed under one of them begin with blanks); empty when there is none.
  std::string findings;
  bool Clean() const { return findings.empty(); }
};

// Reads the files as a session would, writing nothing, and tells: a missing
// QUICKCFG.DAT, a save written in place that was interrupted, a missing control
// file, the lines a Save leaves out (as the Save's own report tells them),
// numbers its editors would not take, and every other way in which the file
// differs from what a Save writes: the header, the NODE line from
// QUICKCFG.DAT, a keyword's letter case or blanks, the PACKERS blocks, the
// order of the lines and their ends. Throws FileError for a file that cannot
// be read. directory is named when QUICKCFG.DAT is missing.
CheckOutcome CheckControlFile(FileSystem& files, const std::filesystem::path& directory);

}  // namespace nv
