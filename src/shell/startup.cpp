/*
 * Puts the command line's display mode and the loaded files into the Program, then draws the main
 * screen. When StartUp returns nullopt, the mailer and the settings in the Program are untouched
 * and the screen holds the fatal line, so StartMainScreen belongs only after a start that returned
 * an origin.
 */
#include "shell/startup.h"

#include <utility>

#include "app/main_screen.h"
#include "app/program.h"
#include "config/control_file.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/text_screen.h"
#include "shell/session_files.h"

namespace nv {
namespace {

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

bool IsMonochromeCommandLine(std::string_view commandLine) {
  const std::size_t start = commandLine.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  const std::string_view rest = commandLine.substr(start);
  // Only leading blanks are skipped: "  m" matches, but "M " with a blank behind it and "MONO" do
  // not.
  return rest == "M" || rest == "m";
}

std::optional<ControlFileOrigin> StartUp(Program& p, std::string_view commandLine) {
  p.MonoMode = IsMonochromeCommandLine(commandLine) ? 1 : 0;
  LoadOptions options;
  options.makeMissingMailerFile = true;
  // A FileError from here passes to the caller with MonoMode already set but no settings taken
  // over.
  SessionFiles loaded = LoadSessionFiles(p.files, options);
  if (!loaded.hasBbsConfig) {
    FatalMissing(p);
    return std::nullopt;
  }
  p.MailerChoice = loaded.mailer;
  p.Settings = std::move(loaded.settings);
  return std::move(loaded.controlFile);
}

void StartMainScreen(Program& p) {
  DrawTitleScreen(p);
  DrawMenuBar(p);
  // The item highlighted and the one stored in MenuBarItem have to be the same, or the screen and
  // the program's state would disagree.
  HighlightMenuBarItem(p, kConfigureItem);
  p.MenuBarItem = kConfigureItem;
  DefineMenuBarKeys(p);
}

}  // namespace nv
