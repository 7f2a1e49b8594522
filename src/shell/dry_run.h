// `nvman --print`: what a Save would write now, without a terminal and without
// writing any file.
#pragma once

#include <filesystem>
#include <ostream>

namespace nv {

class FileSystem;

// Reads the files as start-up and a Save would (QUICKCFG.DAT must exist;
// NVM.CFG and norva.ctl are read when present, nothing is created) and writes
// to out exactly the bytes a Save would write, and to err what that Save would
// leave out. Returns the exit status: 0, or 1 after a message on err when a
// file cannot be read or out cannot be written (with the reason the system
// gives). directory is the one the files are in, named when QUICKCFG.DAT is
// missing.
int PrintDryRun(FileSystem& files, std::ostream& out, std::ostream& err, const std::filesystem::path& directory);

}  // namespace nv
