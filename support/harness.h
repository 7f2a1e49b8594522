// A whole program in a scratch directory, driven by a key script.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "shell/run.h"
#ifdef _WIN32
#include "windows/directory_files.h"
#else
#include "posix/directory_file_system.h"
#endif

#ifdef _WIN32
namespace nv {
// The files of a real directory, as the tests that run on both systems name them.
using DirectoryFileSystem = WindowsFileSystem;
}  // namespace nv
#endif

namespace nv::test {

// A scratch directory, removed with its contents at the end of the test.
class ScratchDir {
 public:
  // In the system's temporary directory, or in base when one is given.
  explicit ScratchDir(const std::filesystem::path& base = {});
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Has(const std::string& name) const;
  // The names of the directory's entries, sorted.
  std::vector<std::string> List() const;

 private:
  std::filesystem::path path_;
};

// A scripted keyboard that runs an action once, just before it hands out key
// number n (counted from 1): for tests that change the files while the
// program runs. Before(1, ...) runs it when the program first waits for a key.
class HookedKeyboard : public ScriptedKeyboard {
 public:
  void Before(std::size_t keyNumber, std::function<void()> action) { hooks_[keyNumber] = std::move(action); }

 protected:
  int NextKey() override;

 private:
  std::map<std::size_t, std::function<void()>> hooks_;
};

struct Address {
  int zone = 0, net = 0, node = 0, point = 0;
};

// A QUICKCFG.DAT of 1421 bytes holding the addresses in slots 1.. (zeros elsewhere).
std::string QuickCfgBytes(const std::vector<Address>& addresses);

// An nv_man.hlp whose pages hold the given lines, each page ended by a "!"
// line; pages not given are blank.
std::string HelpFileBytes(const std::map<int, std::vector<std::string>>& pages);

// The Down presses that take the settings menu's bar from item 1, where the
// menu opens, to the item it calls name. The item is looked up in the settings
// catalogue, so that a setting added before it moves the keys along.
std::vector<int> DownsToSetting(std::string_view name);
// From the menu bar: N, the Down presses to the item called name, Enter; then
// the keys given.
std::vector<int> KeysToSetting(std::string_view name, std::initializer_list<int> then = {});

// A program without start-up in a scratch directory, for tests that run one
// screen, or a piece of one, on a record they fill themselves.
struct ProgramBench {
  ScratchDir dir;
  TextScreen screen;
  ScriptedKeyboard keys;
  DirectoryFileSystem files{dir.Path()};
  Program program{screen, keys, files};
};

// A whole program in a scratch directory, run from start-up.
class ProgramHarness {
 public:
  ProgramHarness() : files(dir.Path(), rescue.Path()) {}

  // A QUICKCFG.DAT with the given addresses (none: all slots empty).
  void GiveQuickCfg(const std::vector<Address>& addresses = {});
  void Keys(std::initializer_list<int> codes) { keys.Add(codes); }
  void Type(const std::string& text) { keys.Type(text); }
  // From the menu bar to the settings item called name, opened.
  void OpenSetting(std::string_view name) { keys.Add(KeysToSetting(name)); }

  // Runs the program to its end; the key script must not run out.
  ProgramResult Run(const std::string& commandLine = "");
  // Runs until the key script runs out, leaving the screen as it was while the
  // program waited for the next key. False when the program ended first.
  bool RunUntilKeysRunOut(const std::string& commandLine = "");

  ScratchDir dir;
  ScratchDir rescue;  // where a failed save keeps the text it was to write
  TextScreen screen;
  ScriptedKeyboard keys;
  DirectoryFileSystem files;
  ProgramResult result;
};

}  // namespace nv::test
