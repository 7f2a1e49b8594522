// A golden picture of every kind of screen, taken from the running program
// with the same files each time. NVMAN_WRITE_GOLDEN=1 writes the pictures
// that are missing or differ, for a person to review with git diff.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/harness.h"
#include "support/screen_picture.h"
#include "tools/help_source.h"

namespace nv {
namespace {

const std::string kGoldenDir = NVMAN_SOURCE_DIR "/tests/shell/golden/";

// The screens that show no setting: a QUICKCFG.DAT with no address, no other file.
void GiveBareFiles(test::ProgramHarness& h) { h.GiveQuickCfg(); }

// Addresses, a control file with a value of every kind and a help file whose
// page k says so, so that every screen has something of its own to show.
void GiveFiles(test::ProgramHarness& h) {
  h.GiveQuickCfg({{2, 280, 1, 0}, {2, 280, 1, 1}, {1, 100, 5, 7}});
  h.dir.Write("NORVA.CTL",
              "NODE 2:280/1 1.1\r\nArchiver Pak m -C\r\nARC Pak e /WA\r\nLOCK\r\nLOGPATH C:\\LOG\r\n"
              "PACKETSIZE 250\r\nPACKERS\r\npkzip -ex\r\nlha a\r\nENDPACKERS\r\nMAILPATH C:\\MAIL\r\n");
  std::map<int, std::vector<std::string>> pages;
  for (int k = 1; k <= kHelpPageCount; ++k) pages[k] = {"Help page " + std::to_string(k), "its second line"};
  h.dir.Write("nv_man.hlp", test::HelpFileBytes(pages));
}

TEST(GoldenScreensTest, EveryKindOfScreen) {
  using namespace key;
  auto then = [](std::vector<int> keys, const std::vector<int>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  const std::vector<int> toArchive = test::KeysToSetting("Archive Statements");
  const std::vector<int> toLock = test::KeysToSetting("Lock");
  const std::vector<int> toLogPath = test::KeysToSetting("LogPath");
  const std::vector<int> toPackers = then(toArchive, {Down, Enter});
  struct Case {
    const char* file;
    std::vector<int> keys;
    const char* commandLine;
    void (*give)(test::ProgramHarness&) = GiveFiles;
  };
  const std::vector<Case> cases = {
      {"main_colour.txt", {}, "", GiveBareFiles},
      {"main_mono.txt", {}, "M", GiveBareFiles},
      {"settings_menu.txt", then({'N'}, test::DownsToSetting("Lock")), "", GiveBareFiles},
      {"save_quit.txt", {'E'}, "", GiveBareFiles},
      {"save_quit_mono.txt", {'E'}, "M", GiveBareFiles},
      {"configure.txt", {'C'}, ""},
      {"node_screen.txt", test::KeysToSetting("Node"), ""},
      {"node_screen_mono.txt", test::KeysToSetting("Node"), "M"},
      {"switch.txt", toLock, ""},
      {"help_page.txt", then(toLock, {Down, Enter}), ""},
      {"field_entry_menu.txt", toLogPath, ""},
      {"field_entry_box.txt", then(toLogPath, {Enter}), ""},
      {"field_entry_box_mono.txt", then(toLogPath, {Enter}), "M"},
      {"archive_statements.txt", toArchive, ""},
      {"archiver_selection.txt", then(toArchive, {Enter}), ""},
      {"archiver_commands.txt", then(toArchive, {Enter, Enter}), ""},
      {"packers_menu.txt", toPackers, ""},
      {"packers_list.txt", then(toPackers, {Enter}), ""},
      {"packers_edit_box.txt", then(toPackers, {Down, Enter}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::ProgramHarness run;
    c.give(run);
    run.keys.Add(c.keys);
    ASSERT_TRUE(run.RunUntilKeysRunOut(c.commandLine));
    EXPECT_EQ(run.keys.Consumed(), c.keys.size());
    EXPECT_TRUE(test::MatchesGolden(run.screen, kGoldenDir + c.file));
  }
}

}  // namespace
}  // namespace nv
