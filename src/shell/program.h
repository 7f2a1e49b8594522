// The program state: one object, created at start-up and handed by reference
// to every screen, so that tests can run many programs in one process.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "config/settings_record.h"

namespace nv {

class TextScreen;
class Keyboard;
class FileSystem;

// The five attributes that every box-and-list screen hands to DrawBox and PickMenu.
struct ColourScheme {
  std::uint8_t ListTextAttr = 0x0F;
  std::uint8_t ListFirstCharAttr = 0x0F;
  std::uint8_t ListBarAttr = 0x4F;
  std::uint8_t BoxAttr = 0x04;
  std::uint8_t ShadowAttr = 0x07;
};

// The mailers of NVM.CFG.
constexpr std::int16_t kFrontDoor = 1;
constexpr std::int16_t kBinkley = 2;
constexpr std::int16_t kDBridge = 3;

// Menu-bar items.
constexpr std::int16_t kConfigureItem = 1;
constexpr std::int16_t kNorvaItem = 2;
constexpr std::int16_t kExitItem = 3;

// Where help pages come from when the data directory has no nv_man.hlp of its
// own: the installed help file, else the pages built into the program. Either
// may be absent (empty); with neither, a help page shows empty.
struct HelpPlaces {
  std::filesystem::path installedFile;
  std::string_view builtInFile;  // the bytes of a whole nv_man.hlp
};

struct Program {
  Program(TextScreen& screen, Keyboard& keyboard, FileSystem& files)
      : screen(screen), keyboard(keyboard), files(files) {}

  // The platform the program runs on.
  TextScreen& screen;
  Keyboard& keyboard;
  FileSystem& files;

  std::int16_t MonoMode = 0;            // 0 colour, 1 monochrome
  std::int16_t MailerChoice = kFrontDoor;
  std::int16_t MenuBarItem = kConfigureItem;
  std::int16_t ControlFileMissing = 0;  // 1 when NORVA.CTL was not found at start

  HelpPlaces Help;

  ColourScheme Colours;
  std::array<std::string, 21> MenuItems;  // entries 1..n are the n items of a list

  SettingsRecord Settings;

  // The value being edited by a field dialogue, and its help page.
  std::string EntryBuffer;
  std::int16_t FieldHelpPage = 0;

  // Sets the ColourScheme from MonoMode.
  void SetColourScheme();
};

}  // namespace nv
