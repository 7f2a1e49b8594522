// nvman --check: whether the control file is exactly what a Save would write,
// and what a Save would leave out or change when it is not.
#pragma once

#include <string>

namespace nv {

class FileSystem;
struct SessionFiles;

struct CheckOutcome {
  // One finding a line or more, each line beginning "nvman: " (the lines of a
  // file listed under one of them begin with blanks); empty when there is none.
  std::string findings;
  bool Clean() const { return findings.empty(); }
};

// Tells, of the files as LoadSessionFiles read them (QUICKCFG.DAT there, the
// control file's text kept), writing nothing: a save written in place that
// was interrupted, a missing control
// file, the lines a Save leaves out (as the Save's own report tells them),
// numbers its editors would not take, and every other way in which the file
// differs from what a Save writes: the header, the NODE line from
// QUICKCFG.DAT, a keyword's letter case or blanks, the PACKERS blocks, the
// order of the lines and their ends. Throws FileError for a file that cannot
// be read.
CheckOutcome CheckControlFile(FileSystem& files, const SessionFiles& loaded);

}  // namespace nv
