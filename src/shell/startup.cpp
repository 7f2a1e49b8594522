#include "shell/startup.h"

#include <utility>

#include "app/main_screen.h"
#include "app/program.h"
#include "config/control_file.h"
#include "platform/file_probe.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/printable.h"
#include "platform/text_screen.h"
#include "shell/command_line.h"
#include "shell/session_files.h"

namespace nv {
namespace {

constexpr std::string_view kBbsConfigName = "QUICKCFG.DAT";

// Three beeps, then the one line, left for the terminal after the program ends.
void FatalMissing(Program& p) {
  TextScreen& s = p.screen;
  s.ClearScreen();
  for (int i = 0; i < 3; ++i) s.Bell();
  s.ClearScreen();
  s.Locate(1, 1);
  s.PrintLine(MissingBbsConfigLine());
}

}  // namespace

std::string MissingBbsConfigLine() { return std::string(kBbsConfigName) + " is missing!"; }

bool HasBbsConfig(FileSystem& files) { return ProbeFile(files, std::string(kBbsConfigName) + '\0') == 0; }

std::string LookedForBbsConfigLine(const std::filesystem::path& directory) {
  return "nvman: looked for it in " + Printable(directory.string()) + " (--dir DIR names another directory)\n";
}

bool IsMonochromeCommandLine(std::string_view commandLine) {
  const std::size_t start = commandLine.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  const std::string_view rest = commandLine.substr(start);
  return rest == "M" || rest == "m";
}

std::optional<ControlFileOrigin> StartUp(Program& p, std::string_view commandLine) {
  p.MonoMode = IsMonochromeCommandLine(commandLine) ? 1 : 0;
  LoadOptions options;
  options.makeMissingMailerFile = true;
  SessionFiles loaded = LoadSessionFiles(p.files, options);
  if (!loaded.hasBbsConfig) {
    FatalMissing(p);
    return std::nullopt;
  }
  p.MailerChoice = loaded.mailer;
  p.Settings = std::move(loaded.settings);
  return std::move(loaded.controlFile);
}

std::string InterruptedSaveRefusal(FileSystem& files) {
  std::vector<InterruptedSave> saves;
  try {
    saves = files.InterruptedSaves(kControlFileName);
  } catch (const FileError&) {
    return {};  // the start that follows tells what is wrong with the directory
  }
  std::string out;
  for (const InterruptedSave& s : saves) {
    auto where = [](const std::string& path, bool there) { return path + (there ? "" : " (no longer there)"); };
    out += "nvman: " + s.file + ": a save that wrote it in place was interrupted, so it may hold the new text only "
           "in part\n"
           "nvman: the file as it was is in " + where(s.backup, s.backupThere) +
           ", the text that was to be saved is in " + where(s.rescue, s.rescueThere) +
           "\n"
           "nvman: copy the one to keep over " + s.file + " and start nvman again, or start it with " +
           kIgnoreInterruptedSaveOption + " to edit " + s.file + " as it is (" + s.note +
           " tells of the interrupted save until a Save replaces the file)\n";
  }
  return out;
}

void StartMainScreen(Program& p) {
  DrawTitleScreen(p);
  DrawMenuBar(p);
  HighlightMenuBarItem(p, kConfigureItem);
  p.MenuBarItem = kConfigureItem;
  DefineMenuBarKeys(p);
}

}  // namespace nv
