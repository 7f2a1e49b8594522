// `nvman --print`: what a Save would write now, without a terminal and without
// writing any file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/glyphs.h"
#include "platform/text_out.h"

namespace nv {

class FileSystem;
struct SessionFiles;

// Reads the files as start-up and a Save would (QUICKCFG.DAT must exist;
// NVM.CFG and norva.ctl are read when present, nothing is created) and writes
// to out exactly the bytes a Save would write, and to err what that Save would
// leave out. Returns the exit status: 0, or 1 after a message on err when a
// file cannot be read or out cannot be written (with the reason the system
// gives). directory is the one the files are in, named when QUICKCFG.DAT is
// missing. Where out is a terminal (terminal: the charset it shows), each
// line is shown as ShownOnTerminal shows it instead, so that no byte of the
// file acts on the terminal.
int PrintDryRun(FileSystem& files, TextOut& out, TextOut& err, const std::filesystem::path& directory,
                const std::optional<CharsetChoice>& terminal = std::nullopt);

// The same for settings already read, and changed since (--set ... --print):
// the bytes a Save of them would write to out, what it would leave out of the
// file as read to err. 0, or 1 when out cannot be written.
int PrintSaveOf(FileSystem& files, SessionFiles& loaded, TextOut& out, TextOut& err,
                const std::optional<CharsetChoice>& terminal = std::nullopt);

// Writes text to out whole: 0, or 1 after telling err why it could not (with
// the reason the system gives).
int WriteOutput(TextOut& out, TextOut& err, std::string_view text);

// Runs body and returns its status; a file error, or any other failure, is
// told on err ("nvman: " and what failed) and gives status 1.
int TellingFailures(TextOut& err, const std::function<int()>& body);

}  // namespace nv
