#include "shell/startup.h"

#include "app/main_screen.h"
#include "app/program.h"
#include "config/control_file.h"
#include "config/nvm_cfg.h"
#include "config/save_report.h"
#include "platform/file_probe.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/printable.h"
#include "platform/text_screen.h"

namespace nv {
namespace {

bool IsPresent(Program& p, std::string_view name) {
  std::string withNul(name);
  withNul += '\0';
  return ProbeFile(p.files, withNul) == 0;
}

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
  std::error_code error;
  const std::filesystem::path full = std::filesystem::canonical(directory, error);
  return "nvman: looked for it in " + Printable((error ? directory : full).string()) +
         " (--dir DIR names another directory)\n";
}

bool IsMonochromeCommandLine(std::string_view commandLine) {
  const std::size_t start = commandLine.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  const std::string_view rest = commandLine.substr(start);
  return rest == "M" || rest == "m";
}

bool StartUp(Program& p, std::string_view commandLine) {
  p.MonoMode = IsMonochromeCommandLine(commandLine) ? 1 : 0;

  if (!HasBbsConfig(p.files)) {
    FatalMissing(p);
    return false;
  }

  if (!IsPresent(p, "NVM.CFG")) {
    p.MailerChoice = kFrontDoor;
    WriteMailerChoice(p.files, p.MailerChoice);
  } else {
    p.MailerChoice = ReadMailerChoice(p.files);
  }

  const bool controlFilePresent = IsPresent(p, "NORVA.CTL");
  p.Settings.BlankTextFields();
  p.Settings.DeriveStates();
  if (controlFilePresent) ReadControlFileNoting(p.files, p.Settings, p.ControlFileAsRead);
  return true;
}

void StartMainScreen(Program& p) {
  DrawTitleScreen(p);
  DrawMenuBar(p);
  HighlightMenuBarItem(p, kConfigureItem);
  p.MenuBarItem = kConfigureItem;
  DefineMenuBarKeys(p);
}

}  // namespace nv
