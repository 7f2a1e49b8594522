// A packer line that reads as ENDPACKERS cannot be stored: written into the
// PACKERS block it would end the list there on the next start, and the packer
// lines behind it would be read as keyword lines (an ARJ packer line would
// become the ARJ unpack command).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/control_file.h"
#include "editors/archive_keys.h"
#include "platform/keys.h"
#include "support/harness.h"
#include "support/screen_picture.h"

namespace nv {
namespace {

const std::string kCtl = test::CtlLines({"ARJ arj e", "PACKERS", "ZIP 2:280/2", "ARJ 2:280/3", "ENDPACKERS"});

// From the packers menu: Edit, the first entry, the field cleared.
const std::vector<int> kEditFirstCleared = {key::Down, key::Down, key::Down, key::Enter, key::Enter, key::CtrlHome};

TEST(PackerEndMarkerTest, ALineReadingAsEndpackersIsRefusedAndEditingGoesOn) {
  for (const std::string typed : {"ENDPACKERS", " endPackers 2:280/9", "EndPackersX"}) {
    test::ProgramHarness h;
    test::GiveFiles(h, kCtl);
    test::ToPackersMenu(h);
    h.keys.Add(kEditFirstCleared);
    h.Type(typed);
    h.Keys({key::Enter});
    ASSERT_TRUE(h.RunUntilKeysRunOut()) << typed;
    EXPECT_GE(h.screen.BellCount(), 1) << typed;
    // Still in the edit box, the text as typed.
    EXPECT_TRUE(test::ScreenShows(h.screen, 3, 21, {"║ " + CutOrPad(typed, 35) + " ║"})) << typed;
  }
}

TEST(PackerEndMarkerTest, WhatIsSavedReadsBackAsTheSameList) {
  test::ProgramHarness h;
  test::GiveFiles(h, kCtl);
  test::ToPackersMenu(h);
  h.keys.Add(kEditFirstCleared);
  h.Type("ENDPACKERS");
  h.Keys({key::Enter, key::CtrlHome});  // refused; cleared again
  h.Type("ZIP 2:280/5");
  h.Keys({key::Enter});
  test::SaveFromSubmenu(h);
  const ProgramResult r = h.Run();
  ASSERT_EQ(r.status, 0) << r.errorText;
  SettingsRecord back;
  ParseControlFile(h.dir.Read("norva.ctl"), back);
  ASSERT_EQ(back.PackerCount, 2);
  EXPECT_EQ(TrimRight(back.Packers[1].Text()), "ZIP 2:280/5");
  EXPECT_EQ(TrimRight(back.Packers[2].Text()), "ARJ 2:280/3");
  EXPECT_EQ(TrimRight(back.ArcCommands[2].Text()), "ARJ arj e");
}

}  // namespace
}  // namespace nv
