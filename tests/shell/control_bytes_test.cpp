// Control bytes from the files (ESC, CSI, OSC, BEL, line ends, backspace, ...)
// are characters like any other on the screen: a help page, a control-file
// line and a packer entry that hold them land in the screen's cells byte for
// byte, where the terminal writer draws every cell as its CP437 glyph. None of
// them rings the bell or moves the cursor: what follows them stays in its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/text_screen.h"
#include "support/harness.h"

namespace nv {
namespace {

using namespace std::string_literals;

// Escape sequences that would clear the screen, set the title, move the
// cursor or ring the bell if sent to a terminal, and the other control codes
// but the line feed and the carriage return, which end a line of the control
// file (a help record has no lines: it holds a CR too).
const std::string kNasty =
    "\x1b[2J\x1b]0;owned\x07\x1b[10;10H\x9b" "31m\x07\x08\x09\x0b\x0c\x0e\x0f\x7f\x1b" "c\x00\x01\x1a"s;

// The raw bytes of a screen row.
std::string RowBytes(const TextScreen& s, int row) {
  std::string bytes;
  for (int col = 1; col <= TextScreen::kCols; ++col) bytes += static_cast<char>(s.At(row, col).ch);
  return bytes;
}

// The row (1..25) holding text, or 0.
int RowHolding(const TextScreen& s, const std::string& text) {
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    if (RowBytes(s, row).find(text) != std::string::npos) return row;
  }
  return 0;
}

void GiveFiles(test::ProgramHarness& h, const std::string& ctl) {
  h.GiveQuickCfg({{2, 280, 1, 0}});
  h.dir.Write("NVM.CFG", " 3 \r\n");
  h.dir.Write("norva.ctl", ctl);
}

TEST(ControlBytesTest, AHelpPageShowsItsControlBytesAsCharacters) {
  // A help record has no line ends: a line feed is a character there too.
  const std::string line1 = kNasty.substr(0, 30) + "\x0d" + kNasty.substr(30, 9);
  const std::string line2 = kNasty.substr(39) + "\x0a and the rest of the line";
  test::ProgramHarness h;
  GiveFiles(h, "");
  h.dir.Write("nv_man.hlp", test::HelpFileBytes({{2, {line1, line2}}}));
  h.keys.Add(test::KeysToSetting("Lock", {key::Down, key::Enter}));  // the Lock switch, its Help
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  // Page 2 is shown from row 6: its lines on rows 7 and 8, from column 9.
  EXPECT_EQ(RowBytes(h.screen, 7).substr(8, 62), (line1 + std::string(62, ' ')).substr(0, 62));
  EXPECT_EQ(RowBytes(h.screen, 8).substr(8, 62), (line2 + std::string(62, ' ')).substr(0, 62));
  EXPECT_EQ(h.screen.BellCount(), 0);
}

TEST(ControlBytesTest, AControlFileLineShowsItsControlBytesAndIsSavedAsRead) {
  // Every byte belongs to the line up to the line end.
  const std::string value = "C:" + kNasty;  // the whole value area of LogPath
  const std::string ctl = "LOGPATH " + value + "\r\n";
  test::ProgramHarness h;
  GiveFiles(h, ctl);
  h.keys.Add(test::KeysToSetting("LogPath", {key::Enter}));  // LogPath, and its edit box
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  EXPECT_EQ(RowHolding(h.screen, value), 3) << "the value is shown whole, in its edit field on row 3";
  EXPECT_EQ(h.screen.CursorRow(), 3);
  EXPECT_EQ(h.screen.BellCount(), 0);

  // Left unchanged and saved: the line goes back to the file byte for byte.
  test::ProgramHarness save;
  GiveFiles(save, ctl);
  save.keys.Add(test::KeysToSetting("LogPath", {key::Esc, key::Esc, 'E', key::Enter}));
  ASSERT_EQ(save.Run().status, 0);
  EXPECT_NE(save.dir.Read("norva.ctl").find("\r\nLOGPATH " + value + "\r\n"), std::string::npos);
}

TEST(ControlBytesTest, APackerEntryShowsItsControlBytesInTheList) {
  const std::string first = std::string("Z").append(kNasty.substr(0, 34));  // an entry's 35 characters
  const std::string second = std::string("A").append(kNasty.substr(34)).append(" 2:280/2");
  test::ProgramHarness h;
  GiveFiles(h, "PACKERS\r\n" + first + "\r\n" + second + "\r\nENDPACKERS\r\n");
  // The archive statements, Packers/Endpackers, View Packers.
  h.keys.Add(test::KeysToSetting("Archive Statements", {key::Down, key::Enter, key::Enter}));
  ASSERT_TRUE(h.RunUntilKeysRunOut());
  EXPECT_EQ(RowHolding(h.screen, first), 3) << "the first entry of the list, whole";
  EXPECT_EQ(RowHolding(h.screen, second), 4) << "the next entry, whole and in its place";
  EXPECT_EQ(h.screen.BellCount(), 0);
}

}  // namespace
}  // namespace nv
