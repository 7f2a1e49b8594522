// mkhelp SOURCE OUTPUT: builds the help file nv_man.hlp from its readable
// source (see tools/help_source.h for the format). A fault in the source
// is reported with its page and line, exit status 1, and no output is written.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "posix/directory_file_system.h"
#include "tools/help_source.h"

namespace {

bool ReadWhole(const std::string& path, std::string& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Replaces the output through the program's file layer: the new file is
// written beside it and renamed over it, so that a failed write leaves no
// half-written help file.
bool WriteWhole(const std::string& path, const std::string& data) {
  const std::filesystem::path out(path);
  try {
    nv::DirectoryFileSystem files(out.has_parent_path() ? out.parent_path() : std::filesystem::path("."));
    files.ReplaceFile(out.filename().string(), data);
  } catch (const nv::FileError&) {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkhelp SOURCE OUTPUT\n";
    return 2;
  }
  const std::string source = argv[1];
  const std::string output = argv[2];
  std::string text;
  if (!ReadWhole(source, text)) {
    std::cerr << "mkhelp: " << source << " could not be read\n";
    return 1;
  }
  std::string file;
  try {
    file = nv::BuildHelpFile(text);
  } catch (const nv::HelpSourceError& e) {
    std::cerr << "mkhelp: " << source << ": " << e.what() << "; " << output << " not written\n";
    return 1;
  }
  if (!WriteWhole(output, file)) {
    std::cerr << "mkhelp: " << output << " could not be written\n";
    return 1;
  }
  return 0;
}
