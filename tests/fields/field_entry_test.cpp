#include "fields/field_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "config/edit_rules.h"
#include "app/program.h"
#include "config/settings_catalogue.h"
#include "config/text_field.h"
#include "fields/edit_box.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "support/harness.h"
#include "support/screen_picture.h"
#include "tools/help_source.h"

namespace nv {
namespace {

// Box characters as the screen pictures show them.
const std::string kH = "\u2550";         // ═
const std::string kV = "\u2551";         // ║
const std::string kJunction = "\u2566";  // ╦
const std::string kBottomLeft = "\u255A";
const std::string kBottomRight = "\u255D";
const std::string kHatch = "\u2591";     // ░


// A help file of every page, page k showing the one line "Help page kk".
std::string HelpFileBytes() {
  std::map<int, std::vector<std::string>> pages;
  for (int page = 1; page <= kHelpPageCount; ++page) {
    char line[32];
    std::snprintf(line, sizeof line, "Help page %02d", page);
    pages[page] = {line};
  }
  return test::HelpFileBytes(pages);
}

// ---- pure helpers ----

TEST(FieldEntryFrameTest, HalvesRoundToTheEvenNeighbour) {
  struct Case {
    int n, half;
  };
  for (const Case& c : {Case{4, 2}, Case{5, 2}, Case{3, 2}, Case{1, 0}, Case{7, 4}, Case{0, 0}, Case{-2, -1},
                        Case{-1, 0}, Case{-3, -2}, Case{-5, -2}}) {
    EXPECT_EQ(HalfRoundedToEven(c.n), c.half) << c.n << " / 2";
  }
}

TEST(FieldEntryFrameTest, MenuColumnFromTheCaptionLength) {
  // 10 characters give 38, 9 give 38, 13 give 36.
  EXPECT_EQ(FrameOfField(10, 5, true).menuColumn, 38);
  EXPECT_EQ(FrameOfField(9, 42, false).menuColumn, 38);
  EXPECT_EQ(FrameOfField(13, 37, false).menuColumn, 36);
  EXPECT_EQ(FrameOfField(12, 38, false).menuColumn, 37);
  EXPECT_EQ(FrameOfField(10, 5, true).menuWidth, 11);
}

TEST(FieldEntryFrameTest, FieldColumnFromTheValueWidth) {
  struct Case {
    int width;
    bool number;
    int fieldColumn, boxRight;
  };
  for (const Case& c : {Case{5, true, 41, 47}, Case{39, false, 21, 61}, Case{41, false, 20, 62},
                        Case{42, false, 20, 63}, Case{40, false, 20, 61}, Case{38, false, 22, 61},
                        Case{37, false, 22, 60}}) {
    const FieldFrame f = FrameOfField(10, c.width, c.number);
    EXPECT_EQ(f.box.fieldColumn, c.fieldColumn) << "width " << c.width;
    EXPECT_EQ(f.box.width, c.width);
    EXPECT_EQ(f.box.Left(), c.fieldColumn - 2) << "width " << c.width;
    EXPECT_EQ(f.box.Right(), c.boxRight) << "width " << c.width;
  }
}

TEST(FieldEntryNumberTest, DigitsInOrderBlanksSkipped) {
  struct Case {
    const char* text;
    std::int32_t max;
    std::optional<std::int32_t> value;
  };
  const std::vector<Case> cases = {
      {"32767", 32767, 32767},
      {"32768", 32767, std::nullopt},
      {"0    ", 32767, 0},
      {"000  ", 32767, 0},
      {"1 2  ", 32767, 12},
      {"  4 5", 32767, 45},
      {"999  ", 999, 999},
      {"1000 ", 999, std::nullopt},
      {"99999", 32767, std::nullopt},
      // Far longer than any number type: out of range, not wrapped round.
      {"184467440737095516161844674407370955161600000", 32767, std::nullopt},
      {"0000000000000000000000000000000000000000000007", 32767, 7},
      // What only a hand-written control file can bring.
      {"-5   ", 32767, std::nullopt},
      {"-0   ", 32767, 0},
      {"12ab3", 32767, 12},
      {"abc  ", 32767, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFieldNumber(c.text, c.max), c.value) << '"' << c.text << "\" max " << c.max;
  }
}

// ---- the dialogue alone, on a program without start-up ----

struct Bench : test::ProgramBench {
  Bench() {
    DrawTitleScreen(program);
  }
  // Runs FieldEntry on value for the setting called name; true when it
  // returned (false when the keys ran out while it waited, leaving the screen
  // as it was).
  bool Run(std::string_view name, const std::string& value) {
    try {
      result = FieldEntry(program, SettingNamed(name), value);
    } catch (const KeyScriptExhausted&) {
      return false;
    }
    return true;
  }
  std::string result;  // what FieldEntry returned
};

constexpr const char* kPointNet = "PointNet";
constexpr const char* kPacketSize = "PacketSize";
constexpr const char* kLogPath = "LogPath";
constexpr const char* kMailPath = "MailPath";

// Opens the edit box, blanks it, types text and takes it with Enter.
void TypeValue(Bench& b, const std::string& text) {
  b.keys.Add({key::Enter, key::CtrlHome});
  b.keys.Type(text);
  b.keys.Add(key::Enter);
}

TEST(FieldEntryNumberTest, NumbersTakenOrThrownAway) {
  struct Case {
    const char* name;
    const char* typed;
    const char* result;  // what the frame returns, from "77   "
  };
  for (const Case& c : {Case{kPointNet, "32767", "32767"}, Case{kPointNet, "32768", "77   "},
                        Case{kPointNet, "0", "0    "}, Case{kPointNet, "000", "0    "},
                        Case{kPointNet, "00012", "00012"}, Case{kPacketSize, "999", "999  "},
                        Case{kPacketSize, "1000", "77   "}, Case{kPacketSize, "0", "0    "}}) {
    Bench b;
    TypeValue(b, c.typed);
    // A number thrown away leaves the edit box open: Esc takes what it shows.
    b.keys.Add({key::Esc, key::Esc});
    b.keys.Add(key::Esc);
    b.Run(c.name, "77   ");
    EXPECT_EQ(b.result, c.result) << c.name << " typed " << c.typed;
  }
}

TEST(FieldEntryNumberTest, ANumberThrownAwayShowsTheBoxAgainWithThePreviousValue) {
  Bench b;
  TypeValue(b, "32768");
  ASSERT_FALSE(b.Run(kPointNet, "123  "));
  EXPECT_TRUE(test::ScreenShows(b.screen, 3, 40, {" 123   "}));
  EXPECT_TRUE(test::AttrsShow(b.screen, 3, 40, {"1F1F1F1F1F1F1F"}));
  EXPECT_EQ(b.screen.CursorCol(), 41);
  // Leaving now hands back the previous value, not the number thrown away.
  Bench left;
  TypeValue(left, "32768");
  left.keys.Add({key::Esc, key::Esc});
  ASSERT_TRUE(left.Run(kPointNet, "123  "));
  EXPECT_EQ(left.result, "123  ");
}

TEST(FieldEntryNumberTest, DigitsWithABlankBetweenAreTakenAsTyped) {
  Bench b;
  b.keys.Add({key::Enter, key::CtrlHome, '1', key::Right, '2', key::Enter, key::Esc});
  ASSERT_TRUE(b.Run(kPointNet, "     "));
  EXPECT_EQ(b.result, "1 2  ");
}

TEST(FieldEntryNumberTest, NumberFieldsRefuseLettersAndBlanks) {
  Bench b;
  b.keys.Add({key::Enter, key::CtrlHome, '4', 'x', ' ', '-', '2', key::Enter, key::Esc});
  const int bells = b.screen.BellCount();
  ASSERT_TRUE(b.Run(kPacketSize, "     "));
  EXPECT_EQ(b.result, "42   ");
  EXPECT_EQ(b.screen.BellCount() - bells, 3);
}

TEST(FieldEntryEmptyTest, SettingsWhoseLineGoesWhenBlankMayBeEmptied) {
  for (std::string_view name : {"PointNet", "PacketPath", "PacketSize", "Kdp-Path", "LogPath", "DupPath"}) {
    Bench b;
    b.keys.Add({key::Enter, key::CtrlHome, key::Enter, key::Esc});
    ASSERT_TRUE(b.Run(name, name == kPointNet || name == kPacketSize ? "12   " : "C:\\X      "));
    EXPECT_FALSE(HasNonBlank(b.result)) << name;
  }
}

TEST(FieldEntryEmptyTest, SettingsThatKeepTheirKeywordGetThePreviousValueBack) {
  for (const char* name : {"MailPath", "FilesPath", "ArchivePath", "OutboundPath", "QuickBBSPath"}) {
    Bench b;
    b.keys.Add({key::Enter, key::CtrlHome, key::Enter});
    ASSERT_FALSE(b.Run(name, "C:\\MAIL   "));
    // Still in the edit box, the old value drawn again.
    EXPECT_TRUE(test::ScreenShows(b.screen, 3, b.screen.CursorCol(), {"C:\\MAIL   "})) << name;
    // The text itself is back in the editor: End finds its end.
    b.keys.Add({key::Enter, key::CtrlHome, key::Enter, key::End, 'X', key::Enter, key::Esc});
    ASSERT_TRUE(b.Run(name, "C:\\MAIL   "));
    EXPECT_EQ(b.result, "C:\\MAILX  ") << name;
  }
}

TEST(FieldEntryEmptyTest, AnEmptySettingThatMayNotBeEmptiedCanStillBeLeft) {
  // Nothing to bring back: the setting stays empty and the menu shows again,
  // instead of holding the operator in the box until a path is typed.
  Bench b;
  b.keys.Add({key::Enter, key::Enter});
  ASSERT_FALSE(b.Run(kMailPath, std::string(41, ' ')));
  EXPECT_TRUE(test::ScreenShows(b.screen, 3, 39, {" MailPath "}));
  b.keys.Add({key::Enter, key::Esc, key::Esc});
  ASSERT_TRUE(b.Run(kMailPath, std::string(41, ' ')));
  EXPECT_EQ(b.result, std::string(41, ' '));
}

TEST(FieldEntryEditTest, EscInTheEditBoxTakesTheTextAsEdited) {
  Bench b;
  b.keys.Add({key::Enter, 'D', key::Esc, key::Esc});
  ASSERT_TRUE(b.Run(kLogPath, CutOrPad("C:\\LOG", 42)));
  EXPECT_EQ(b.result, CutOrPad("D:\\LOG", 42));
}

TEST(FieldEntryEditTest, OtherExitKeysKeepEditingFromTheFieldStart) {
  Bench b;
  // Tab, Up and F1 end EditLine; the dialogue enters it again at once, in
  // overwrite mode with the cursor on the first cell.
  b.keys.Add({key::Enter, key::End});
  b.keys.Type("XY");
  b.keys.Add({key::Ins, key::Tab, 'a', key::Up, key::F(1), key::Right, 'b', key::Enter, key::Esc});
  ASSERT_TRUE(b.Run(kLogPath, CutOrPad("C:\\LOG", 42)));
  EXPECT_EQ(b.result, CutOrPad("ab\\LOGXY", 42));
}

TEST(FieldEntryEditTest, PathsRefuseFullStopHyphenAndUnderscoreAndKeepLowerCase) {
  Bench b;
  b.keys.Add({key::Enter, key::CtrlHome});
  b.keys.Type("c:\\my.mail-box_1");
  b.keys.Add({key::Enter, key::Esc});
  const int bells = b.screen.BellCount();
  ASSERT_TRUE(b.Run(kMailPath, CutOrPad("C:\\MAIL", 41)));
  EXPECT_EQ(b.result, CutOrPad("c:\\mymailbox1", 41));
  EXPECT_EQ(b.screen.BellCount() - bells, 3);
}

TEST(FieldEntryEditTest, AValueNeverTakenDoesNotReachTheCaller) {
  // Esc in the edit box takes the text; only the menu's Esc leaves, and the
  // caller gets what was taken last.
  Bench open;
  open.keys.Add({key::Enter, 'Z'});
  ASSERT_FALSE(open.Run(kLogPath, CutOrPad("C:\\LOG", 42)));  // still editing: nothing handed back
  const std::string typed = test::RowText(open.screen, 3, 20, 61);
  EXPECT_NE(typed, CutOrPad("C:\\LOG", 42));

  Bench left;
  left.keys.Add({key::Enter, 'Z', key::Esc, key::Esc});
  ASSERT_TRUE(left.Run(kLogPath, CutOrPad("C:\\LOG", 42)));
  EXPECT_EQ(left.result, typed);
}

TEST(FieldEntryScreenTest, MonochromeMarginsTakeOnlyTheForeground) {
  Bench b;
  b.program.MonoMode = 1;
  b.keys.Add(key::Enter);
  ASSERT_FALSE(b.Run(kPointNet, "5    "));
  // Margin, field, margin; the field is EditLine's bright white on blue.
  EXPECT_TRUE(test::AttrsShow(b.screen, 3, 40, {"0F1F1F1F1F1F0F"}));
}

TEST(FieldEntryScreenTest, SpaceInTheMenuChoosesTheCaption) {
  Bench b;
  b.keys.Add(key::Space);
  ASSERT_FALSE(b.Run(kLogPath, CutOrPad("C:\\LOG", 42)));
  EXPECT_TRUE(test::ScreenShows(b.screen, 3, 19, {" C:\\LOG "}));
  EXPECT_EQ(b.screen.CursorRow(), 3);
  EXPECT_EQ(b.screen.CursorCol(), 20);
}

TEST(FieldEntryScreenTest, HelpShowsItsPageAtRowSixAndAnyKeyReturnsToTheMenu) {
  Bench b;
  b.dir.Write("nv_man.hlp", HelpFileBytes());
  b.keys.Add({key::Down, key::Enter});
  ASSERT_FALSE(b.Run(kLogPath, CutOrPad("C:\\LOG", 42)));
  EXPECT_TRUE(test::ScreenShows(b.screen, 6, 7, {"\u2554" + test::Repeat(kH, 13), kV + " Help page 11", kBottomLeft + test::Repeat(kH, 13)}));
  b.keys.Add({key::Down, key::Enter, key::F(5)});
  ASSERT_FALSE(b.Run(kLogPath, CutOrPad("C:\\LOG", 42)));
  EXPECT_TRUE(test::ScreenShows(b.screen, 2, 38, {kJunction + test::Repeat(kH, 9) + kJunction, kV + " LogPath " + kV,
                                                  kV + " Help    " + kV, kBottomLeft + test::Repeat(kH, 9) + kBottomRight}));
  EXPECT_TRUE(test::ScreenShows(b.screen, 7, 9, {test::Repeat(kHatch, 12)}));
}

// ---- every setting's frame, as drawn in the running program ----

struct FrameCase {
  const char* name;      // as in the settings menu
  const char* keyword;
  int width;             // L
  int helpPage;
  int menuLeft, menuRight;  // the menu box spans rows 2 to 5
  int boxLeft, boxRight;    // the edit box spans rows 2 to 4
  int fieldFirst, fieldLast;
};

const std::vector<FrameCase> kFrames = {
    {"PointNet", "POINTNET", 5, 7, 38, 49, 39, 47, 41, 45},
    {"PacketPath", "PACKETPATH", 39, 8, 37, 50, 19, 61, 21, 59},
    {"PacketSize", "PACKETSIZE", 5, 18, 37, 50, 39, 47, 41, 45},
    {"Kdp-Path", "KDP-PATH", 41, 9, 38, 49, 18, 62, 20, 60},
    {"LogPath", "LOGPATH", 42, 11, 38, 48, 18, 63, 20, 61},
    {"DupPath", "DUPPATH", 42, 12, 38, 48, 18, 63, 20, 61},
    {"MailPath", "MAILPATH", 41, 13, 38, 49, 18, 62, 20, 60},
    {"FilesPath", "FILESPATH", 40, 14, 38, 50, 18, 61, 20, 59},
    {"ArchivePath", "ARCHIVEPATH", 38, 15, 36, 50, 20, 61, 22, 59},
    {"OutboundPath", "OUTBOUNDPATH", 37, 16, 36, 51, 20, 60, 22, 58},
    {"QuickBBSPath", "QUICKBBSPATH", 37, 17, 36, 51, 20, 60, 22, 58},
};

// A value that fills the whole field.
std::string FullValue(const FrameCase& c) {
  if (c.width == 5) return "12345";
  return std::string("C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij").substr(0, c.width);
}

// A program with the setting's line in norva.ctl, D'Bridge as mailer (so
// that every item opens) and the help file, driven to the setting's menu.
struct FrameRun {
  explicit FrameRun(const FrameCase& c) {
    h.GiveQuickCfg();
    h.dir.Write("NVM.CFG", " 3 \r\n");
    h.dir.Write("norva.ctl", std::string(c.keyword) + " " + FullValue(c) + "\r\n");
    h.dir.Write("nv_man.hlp", HelpFileBytes());
    h.OpenSetting(c.name);
  }
  test::ProgramHarness h;
};

// The tests below go through every setting edited in the field entry frame.
TEST(FieldEntryScreenTest, EverySettingEditedAsAValueHasItsCase) {
  std::vector<std::string_view> tested, edited;
  for (const FrameCase& c : kFrames) tested.push_back(c.name);
  for (const Setting& s : kSettings) {
    if (s.kind == SettingKind::Path || s.kind == SettingKind::Number) edited.push_back(s.Name());
  }
  EXPECT_EQ(tested, edited);
}

TEST(FieldEntryScreenTest, EverySettingsMenuAsDrawn) {
  for (const FrameCase& c : kFrames) {
    SCOPED_TRACE(c.name);
    FrameRun run(c);
    ASSERT_TRUE(run.h.RunUntilKeysRunOut());
    const std::string caption = std::string(" ") + c.name + " ";
    const int inner = c.menuRight - c.menuLeft - 1;
    ASSERT_EQ(inner, static_cast<int>(caption.size()));
    EXPECT_TRUE(test::ScreenShows(run.h.screen, 2, c.menuLeft - 1,
                                  {kH + kJunction + test::Repeat(kH, inner) + kJunction + kH,
                                   kHatch + kV + caption + kV + kHatch,
                                   kHatch + kV + CutOrPad(" Help", inner) + kV + kHatch,
                                   kHatch + kBottomLeft + test::Repeat(kH, inner) + kBottomRight + kHatch}));
    // The caption under the bar; the frame red; the shadow two columns wide.
    EXPECT_TRUE(test::AttrsShow(run.h.screen, 3, c.menuLeft,
                                {"04" + test::Repeat("4F", inner) + "040000", "04" + test::Repeat("0F", inner) + "040000"}));
  }
}

TEST(FieldEntryScreenTest, EverySettingsEditBoxAsDrawn) {
  for (const FrameCase& c : kFrames) {
    SCOPED_TRACE(c.name);
    FrameRun run(c);
    run.h.Keys({key::Enter});
    ASSERT_TRUE(run.h.RunUntilKeysRunOut());
    const int inner = c.boxRight - c.boxLeft - 1;
    ASSERT_EQ(c.fieldLast - c.fieldFirst + 1, c.width);
    EXPECT_TRUE(test::ScreenShows(run.h.screen, 2, c.boxLeft - 1,
                                  {kH + kJunction + test::Repeat(kH, inner) + kJunction + kH,
                                   kHatch + kV + " " + FullValue(c) + " " + kV + kHatch,
                                   kHatch + kBottomLeft + test::Repeat(kH, inner) + kBottomRight + kHatch}));
    EXPECT_TRUE(test::AttrsShow(run.h.screen, 3, c.boxLeft, {"04" + test::Repeat("1F", c.width + 2) + "04"}));
    EXPECT_EQ(run.h.screen.CursorRow(), 3);
    EXPECT_EQ(run.h.screen.CursorCol(), c.fieldFirst);
  }
}

TEST(FieldEntryScreenTest, EverySettingsHelpPage) {
  for (const FrameCase& c : kFrames) {
    SCOPED_TRACE(c.name);
    FrameRun run(c);
    run.h.Keys({key::Down, key::Enter});
    ASSERT_TRUE(run.h.RunUntilKeysRunOut());
    char line[32];
    std::snprintf(line, sizeof line, " Help page %02d", c.helpPage);
    EXPECT_TRUE(test::ScreenShows(run.h.screen, 6, 7, {"\u2554" + test::Repeat(kH, 13), kV + line,
                                                       kBottomLeft + test::Repeat(kH, 13)}));
  }
}

}  // namespace
}  // namespace nv
