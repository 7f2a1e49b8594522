// The program state: one object, created at start-up and handed by reference
// to every screen, so that tests can run many programs in one process.
#pragma once

#include <cstdint>
#include <string>

#include "config/help_file.h"
#include "config/nvm_cfg.h"
#include "config/settings_record.h"

namespace nv {

class TextScreen;
class Keyboard;
class FileSystem;

// The attributes of every box-and-list screen: its list, the list's hot
// letters and bar, the box and the box's shadow.
struct ColourScheme {
  std::uint8_t ListTextAttr;
  std::uint8_t ListFirstCharAttr;
  std::uint8_t ListBarAttr;
  std::uint8_t BoxAttr;
  std::uint8_t ShadowAttr;
};

// Menu-bar items.
constexpr std::int16_t kConfigureItem = 1;
constexpr std::int16_t kNorvaItem = 2;
constexpr std::int16_t kExitItem = 3;

struct Program {
  Program(TextScreen& theScreen, Keyboard& theKeyboard, FileSystem& theFiles)
      : screen(theScreen), keyboard(theKeyboard), files(theFiles) {}

  // The platform the program runs on.
  TextScreen& screen;
  Keyboard& keyboard;
  FileSystem& files;

  std::int16_t MonoMode = 0;  // 0 colour, 1 monochrome
  std::int16_t MailerChoice = kFrontDoor;
  std::int16_t MenuBarItem = kConfigureItem;

  // Where help pages come from when the data directory has no nv_man.hlp.
  HelpPlaces Help;

  SettingsRecord Settings;

  // The colour scheme of the current mode.
  ColourScheme Colours() const;
  // Sets the text colours; in monochrome mode only the foreground changes.
  void SetTextColour(int fg, int bg) const;
};

}  // namespace nv
