// What the program learns about its own process on Windows: its arguments
// as UTF-8, where its executable lies, whether it was given a console; and
// the standard streams set to pass bytes as they are (no CR added before LF:
// the outputs are the same bytes as on POSIX).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

// The command line's arguments after the program's name, as UTF-8.
std::vector<std::string> CommandLineArguments();

// The executable's full path; empty when the system does not tell.
std::filesystem::path ExecutablePath();

// Why standard input and output are not a console to run in ("standard
// input is not a console"); empty when both are.
std::string ConsoleStreamProblem();

// Standard input, output and error in binary mode.
void BinaryStandardStreams();

// Writes all of bytes to standard output; 0, or the system's error code.
unsigned long WriteStandardOutput(std::string_view bytes);

// Why path cannot be worked in as the data directory (it does not exist, it
// is no directory, its files cannot be listed), as "reason"; empty when it can.
std::string DirectoryProblem(const std::filesystem::path& path);

// True when path names a directory.
bool IsDirectory(const std::filesystem::path& path);

// The code page a console shows the bytes written to standard output
// (error: false, output: true) in; none when that stream is no console.
std::optional<unsigned> ConsoleOutputCodePage(bool output);

// The whole of a file, or of standard input for an empty path, into text;
// 0, or the system's error code (ERROR_FILE_TOO_LARGE beyond limit bytes).
unsigned long ReadWhole(const std::filesystem::path& path, std::string& text, std::size_t limit);

}  // namespace nv
