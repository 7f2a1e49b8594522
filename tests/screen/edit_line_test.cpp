/*
 * Runs EditLine on a TextScreen with a scripted list of keys and checks the edited text, the
 * cells, the bells, the returned index and the cursor. The cursor is put back when an edit ends,
 * so its place and shape during the edit come from WatchingKeyboard, which notes them whenever a
 * key is asked for. Each script closes with an active exit key, which makes EditLine return.
 * Parameter tables hold the key sequences, attributes and displays; plain tests cover the exit-key
 * codes, cursor restoring, the right edge and keys from KeyDecoder.
 */
#include "screen/edit_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "support/screen_picture.h"

namespace nv {
namespace {

// A ten-character text fills columns 20 to 29 of row 10, so position p is column 20 + p and behind
// the end is column 30.
constexpr int kRow = 10, kCol = 20;
constexpr std::uint8_t kAttr = 0xF1;  // MakeAttr(1, 15), shown as 1Fh
const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";

// A scripted keyboard that notes the cursor each time the editor waits for a key.
class WatchingKeyboard : public ScriptedKeyboard {
 public:
  struct Seen {
    int row, col;
    CursorShape shape;
  };
  // Keeps a reference to the screen, so the screen must be declared before the keyboard and
  // outlive it.
  WatchingKeyboard(const TextScreen& screen, std::vector<int> keys)
      : ScriptedKeyboard(std::move(keys)), screen_(screen) {}
  std::vector<Seen> seen;

 protected:
  // Records first and fetches second, so seen[i] is the state that keys 0 to i - 1 left behind,
  // before key i can act.
  int NextKey() override {
    seen.push_back({screen_.CursorRow(), screen_.CursorCol(), screen_.GetCursorShape()});
    return ScriptedKeyboard::NextKey();
  }

 private:
  const TextScreen& screen_;
};

// One row of the key table. The length of text is the width of the field, so after is just as
// long, with blanks where something was deleted. The defaults mean an edit ended by Esc with all
// exit keys active.
struct KeyCase {
  const char* name;
  std::string text;
  std::vector<int> keys;
  std::string after;  // the text when the edit ends, as the field shows it
  int p;              // cursor position when the last key was read
  int bells;
  int result = 0;
  int exitKeys = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Puts a into the list repeat times and then b once: Keys({key::Right}, 3, {key::CtrlEnd,
// key::Esc}) gives Right, Right, Right, Ctrl-End, Esc.
std::vector<int> Keys(std::initializer_list<int> a, int repeat = 1, std::initializer_list<int> b = {}) {
  std::vector<int> out;
  for (int i = 0; i < repeat; ++i) out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

class EditLineKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EditLineKeyTest, TextCursorAndBells) {
  const KeyCase& c = GetParam();
  TextScreen s;
  WatchingKeyboard kb(s, c.keys);
  std::string text = c.text;
  EXPECT_EQ(EditLine(s, kb, text, {.allowed = kUpper, .row = kRow, .column = kCol, .attr = kAttr, .exitKeys = c.exitKeys}), c.result);
  EXPECT_EQ(text, c.after);
  EXPECT_TRUE(test::ScreenShows(s, kRow, kCol, {c.after}));
  EXPECT_EQ(s.BellCount(), c.bells);
  EXPECT_EQ(kb.Remaining(), 0u) << "the edit ended before its last key";
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(kb.seen.empty());
  EXPECT_EQ(kb.seen.back().row, kRow);
  // The entry of the last key has the final position; the screen's own cursor is already restored
  // by now.
  EXPECT_EQ(kb.seen.back().col - kCol, c.p);
}

const std::string kFull = "ABCDEFGHIJ";
// Parentheses matter: braces would make a string of two characters, code 10 and a blank.
const std::string kBlank10(10, ' ');

// Position 10 lies behind the last cell: of eleven Rights ten move and the last rings. Inserting
// needs a blank in the last cell to push out: in "ABCDEFGH  " the keys 1 and 2 use up both blanks,
// and 3 rings because H now stands at the end. Ctrl-Backspace blanks up to and including the
// cursor's cell, so at position 3 four cells go. The case names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineKeyTest,
    ::testing::Values(
        // Deleting.
        KeyCase{"DelAtStart", kFull, {key::Del, key::Esc}, "BCDEFGHIJ ", 0, 0},
        KeyCase{"DelBehindEndIsSilent", kFull, {key::End, key::Del, key::Esc}, kFull, 10, 0},
        KeyCase{"DelOnLastCell", kFull, {key::End, key::Left, key::Del, key::Esc}, "ABCDEFGHI ", 9, 0},
        KeyCase{"BackspaceAtStartIsSilent", kFull, {key::Backspace, key::Esc}, kFull, 0, 0},
        KeyCase{"BackspaceBehindEnd", kFull, {key::End, key::Backspace, key::Esc}, "ABCDEFGHI ", 9, 0},
        KeyCase{"BackspaceInside", kFull, {key::Right, key::Right, key::Backspace, key::Esc}, "ACDEFGHIJ ", 1, 0},
        // Moving.
        KeyCase{"LeftAtStartRings", kFull, {key::Left, key::Esc}, kFull, 0, 1},
        KeyCase{"RightStopsBehindEnd", kFull, Keys({key::Right}, 11, {key::Esc}), kFull, 10, 1},
        KeyCase{"LeftFromEnd", kFull, {key::End, key::Left, key::Left, key::Esc}, kFull, 8, 0},
        KeyCase{"HomeFromEnd", kFull, {key::End, key::Home, key::Esc}, kFull, 0, 0},
        KeyCase{"EndOfFullText", kFull, {key::End, key::Esc}, kFull, 10, 0},
        KeyCase{"EndOfBlankText", kBlank10, {key::Right, key::Right, key::End, key::Esc}, kBlank10, 0, 0},
        KeyCase{"EndAfterTyping", kBlank10, {'A', 'B', key::Home, key::End, key::Esc}, "AB        ", 2, 0},
        KeyCase{"EndBehindInnerBlanks", "A  B      ", {key::End, key::Esc}, "A  B      ", 4, 0},
        // Blanking.
        KeyCase{"CtrlHomeBlanksAll", kFull, {key::Right, key::Right, key::CtrlHome, key::Esc}, kBlank10, 0, 0},
        KeyCase{"CtrlEndBlanksFromP", kFull, Keys({key::Right}, 3, {key::CtrlEnd, key::Esc}), "ABC       ", 3, 0},
        KeyCase{"CtrlBackspaceAtThree", kFull, Keys({key::Right}, 3, {key::CtrlBackspace, key::Esc}),
                "    EFGHIJ", 3, 0},
        KeyCase{"CtrlBackspaceAtStart", kFull, {key::CtrlBackspace, key::Esc}, " BCDEFGHIJ", 0, 0},
        KeyCase{"CtrlBackspaceBehindEnd", kFull, {key::End, key::CtrlBackspace, key::Esc}, kBlank10, 10, 0},
        // Typing.
        KeyCase{"OverwriteTyping", kFull, {key::Right, 'X', 'Y', key::Esc}, "AXYDEFGHIJ", 3, 0},
        KeyCase{"InsertTyping", "ABCDE     ", {key::Right, key::Ins, 'X', 'Y', key::Esc}, "AXYBCDE   ", 3, 0},
        KeyCase{"InsertUntilFull", "ABCDEFGH  ", {key::Ins, '1', '2', '3', key::Esc}, "12ABCDEFGH", 2, 1},
        KeyCase{"InsertIntoFullTextRings", kFull, {key::Right, key::Ins, 'X', 'Y', key::Esc}, kFull, 1, 2},
        KeyCase{"OverwriteFullTextStillTypes", kFull, {key::Ins, 'X', key::Ins, 'X', key::Esc}, "XBCDEFGHIJ", 1, 1},
        KeyCase{"TypingBehindEndRings", "AB        ", Keys({key::Right}, 10, {'X', key::Esc}), "AB        ", 10, 1},
        KeyCase{"InsertBehindEndRings", "AB        ", Keys({key::Right}, 10, {key::Ins, 'X', key::Esc}),
                "AB        ", 10, 1},
        KeyCase{"TypingUpToTheLastCell", kBlank10, Keys({'Q'}, 11, {key::Esc}), "QQQQQQQQQQ", 10, 1},
        KeyCase{"LowerCaseRefused", kFull, {'a', key::Right, 'z', key::Esc}, kFull, 1, 2},
        KeyCase{"OtherKeysRing", kFull, {2, 200, -45, key::Esc}, kFull, 0, 3},
        // F11 and F12 are no exit keys: refused, the cursor where it was.
        KeyCase{"F11AndF12Ring", kFull,
                {key::Right, key::EnhancedF(11), key::EnhancedF(12), key::ShiftEnhancedF(11),
                 key::CtrlEnhancedF(12), key::AltEnhancedF(11), key::Esc},
                kFull, 1, 5},
        // Exit keys: all 51 with exitKeys 0 or less, else Esc and entries 1..exitKeys.
        KeyCase{"EnterEnds", kFull, {'X', key::Enter}, "XBCDEFGHIJ", 1, 0, 1},
        KeyCase{"TabGives3", kFull, {key::Tab}, kFull, 0, 0, 3},
        KeyCase{"UpGives5", kFull, {key::Up}, kFull, 0, 0, 5},
        KeyCase{"PgDnGives8", kFull, {key::PgDn}, kFull, 0, 0, 8},
        KeyCase{"F1Gives11", kFull, {key::F(1)}, kFull, 0, 0, 11},
        KeyCase{"TabRingsWithExitKeys1", kFull, {key::Tab, key::Up, key::F(1), key::Enter}, kFull, 0, 3, 1, 1},
        KeyCase{"EscWithExitKeys1", kFull, {key::PgDn, key::Esc}, kFull, 0, 1, 0, 1},
        KeyCase{"UpIsTheLastOfExitKeys5", kFull, {key::Down, key::Up}, kFull, 0, 1, 5, 5},
        KeyCase{"AltF10WithExitKeys50", kFull, {-113}, kFull, 0, 0, 50, 50},
        KeyCase{"NegativeExitKeysActivateAll", kFull, {-113}, kFull, 0, 0, 50, -4}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

// The exit-key codes as the keyboard delivers them, by index.
TEST(EditLineTest, EveryExitKeyGivesItsIndex) {
  // Each code with the index it must return. Of the runs of ten only the two ends are tried, -59
  // giving 11 and -68 giving 20; the loop over kExitKeys below checks what lies between.
  const std::vector<std::pair<int, int>> codes = {
      {27, 0},   {13, 1},   {10, 2},   {9, 3},    {-15, 4},   {-72, 5},   {-80, 6},   {-73, 7},  {-81, 8},
      {7, 9},    {1, 10},   {-59, 11}, {-68, 20}, {-84, 21},  {-93, 30},  {-94, 31},  {-103, 40}, {-104, 41},
      {-113, 50}};
  for (const auto& [code, index] : codes) {
    TextScreen s;
    ScriptedKeyboard kb({code});
    std::string text = "x";
    EXPECT_EQ(EditLine(s, kb, text, {.allowed = kUpper, .row = 1, .column = 1, .attr = kAttr, .exitKeys = 0}), index) << "key " << code;
    EXPECT_EQ(s.BellCount(), 0);
  }
  EXPECT_EQ(kExitKeys.size(), 51u);
  // Four runs of ten fill indices 11 to 50, each counting down from its first code: kExitKeys[50]
  // is -104 - 9 = -113.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(kExitKeys[11 + i], -59 - i);
    EXPECT_EQ(kExitKeys[21 + i], -84 - i);
    EXPECT_EQ(kExitKeys[31 + i], -94 - i);
    EXPECT_EQ(kExitKeys[41 + i], -104 - i);
  }
}

// shown is the cell's attribute in hex. The high digit given becomes the foreground and the low
// digit, without its top bit, the background: 1Eh gives foreground 1 and background Eh & 7 = 6, so
// 61h.
struct AttrCase {
  std::uint8_t given;
  const char* shown;
};

class EditLineAttrTest : public ::testing::TestWithParam<AttrCase> {};

// Fourteen x in 4Eh cover columns 18 to 31 and the field takes 20 to 25, so clearing too far on
// either side shows. The blanks of the text must have the field's colours too.
TEST_P(EditLineAttrTest, FieldClearedInTheSwappedColours) {
  TextScreen s;
  s.SetTextAttr(0x4E);
  s.Locate(kRow, kCol - 2);
  s.Print("xxxxxxxxxxxxxx");
  ScriptedKeyboard kb({key::Esc});
  std::string text = "AB CD ";
  EditLine(s, kb, text, {.allowed = kUpper, .row = kRow, .column = kCol, .attr = GetParam().given, .exitKeys = 0});
  const std::string f = GetParam().shown;
  EXPECT_TRUE(test::ScreenShows(s, kRow, kCol - 2, {"xxAB CD xxxxxx"}));
  EXPECT_TRUE(test::AttrsShow(s, kRow, kCol - 2, {"4E4E" + f + f + f + f + f + f + "4E4E"}));
}

// F1h is what the system passes: bright white on blue.
INSTANTIATE_TEST_SUITE_P(Attributes, EditLineAttrTest,
                         ::testing::Values(AttrCase{0xF1, "1F"}, AttrCase{0x70, "07"}, AttrCase{0x1E, "61"},
                                           AttrCase{0x8F, "78"}));

TEST(EditLineTest, CursorRestoredAtTheEnd) {
  TextScreen s;
  s.Locate(5, 7);
  s.SetCursorShape({1, 2});
  WatchingKeyboard kb(s, {key::Ins, 'A', key::Right, key::Esc});
  std::string text = "  ";
  EditLine(s, kb, text, {.allowed = kUpper, .row = kRow, .column = kCol, .attr = kAttr, .exitKeys = 0});
  EXPECT_EQ(s.CursorRow(), 5);
  EXPECT_EQ(s.CursorCol(), 7);
  EXPECT_EQ(s.GetCursorShape(), (CursorShape{1, 2}));
  // The edit itself ran on the field.
  ASSERT_EQ(kb.seen.size(), 4u);
  EXPECT_EQ(kb.seen[0].row, kRow);
  EXPECT_EQ(kb.seen[0].col, kCol);
  // 'A' moves to position 1 and Right to 2, behind the end of the two-cell field.
  EXPECT_EQ(kb.seen[3].col, kCol + 2);
}

struct ShapeCase {
  bool mono;
  CursorShape overwrite, insert;
};

class EditLineShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// The shape noted at a key is that of the mode before the key acts. So the first Ins is awaited in
// overwrite, the next four keys, the second Ins among them, in insert, and the last three in
// overwrite again.
TEST_P(EditLineShapeTest, ShapeOfTheModeWhileWaitingForKeys) {
  TextScreen s;
  s.SetMonochromeAdapter(GetParam().mono);
  // Overwrite at the start; Ins switches; redraws (Ctrl-Home, Del, inserting)
  // end in the mode's shape.
  WatchingKeyboard kb(s, {key::Ins, 'A', key::CtrlHome, key::Del, key::Ins, 'B', key::CtrlEnd, key::Esc});
  std::string text = "XY        ";
  EditLine(s, kb, text, {.allowed = kUpper, .row = kRow, .column = kCol, .attr = kAttr, .exitKeys = 0});
  const CursorShape o = GetParam().overwrite, i = GetParam().insert;
  const std::vector<CursorShape> expected = {o, i, i, i, i, o, o, o};
  ASSERT_EQ(kb.seen.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(kb.seen[k].shape, expected[k]) << "at key " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, EditLineShapeTest,
                         ::testing::Values(ShapeCase{false, {6, 7}, {4, 7}}, ShapeCase{true, {11, 12}, {9, 12}}));

// The field takes columns 76 to 80, so position 5 would be column 81, off the screen. After End
// the X rings, being behind the end; Left steps to position 4, also column 80, and Y replaces the
// E there.
TEST(EditLineTest, FieldEndingOnTheLastColumn) {
  TextScreen s;
  WatchingKeyboard kb(s, {key::End, 'X', key::Left, 'Y', key::Esc});
  std::string text = "ABCDE";
  EXPECT_EQ(EditLine(s, kb, text, {.allowed = kUpper, .row = 3, .column = 76, .attr = kAttr, .exitKeys = 0}), 0);
  EXPECT_EQ(text, "ABCDY");
  EXPECT_TRUE(test::ScreenShows(s, 3, 76, {"ABCDY"}));
  EXPECT_EQ(kb.seen[1].col, 80);  // behind the end the cursor stays on the last column
  EXPECT_EQ(s.BellCount(), 1);
}

// Keys as terminals send them, through the key decoder: every key the editor
// refuses rings the bell, a character that CP437 lacks as much as one it has,
// and Alt with a letter (a DOS extended key the editor does not know) neither
// types the letter nor ends the edit.
TEST(EditLineTest, EveryKeyTypedThatIsRefusedRings) {
  // bells counts keys, not bytes: the three bytes of the euro sign ring once, Alt-N and Alt-X
  // twice.
  struct Case {
    const char* what;
    std::string bytes;
    int bells;
  };
  const Case cases[] = {
      {"e acute", "\xc3\xa9", 1},
      {"omega", "\xce\xa9", 1},
      {"the euro sign", "\xe2\x82\xac", 1},
      {"the section sign", "\xc2\xa7", 1},
      {"a Chinese character", "\xe4\xb8\xad", 1},
      {"Alt-N and Alt-X", "\x1bn\x1bx", 2},
      {"Alt-x as xterm sends it", "\xc3\xb8", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder;
    std::vector<int> keys;
    decoder.Feed(c.bytes, 0, keys);
    decoder.Tick(1000, keys);
    // Enter goes in after Feed and Tick have added their keys, so it is read last. Its index 1
    // also tells it from Esc: an escape byte passed on as a key of its own would end the edit with
    // 0.
    keys.push_back(key::Enter);
    TextScreen s;
    WatchingKeyboard kb(s, keys);
    std::string text = "AB        ";
    EXPECT_EQ(EditLine(s, kb, text, {.allowed = kUpper, .row = kRow, .column = kCol, .attr = kAttr, .exitKeys = 0}), 1);
    EXPECT_EQ(text, "AB        ");
    EXPECT_EQ(s.BellCount(), c.bells);
    EXPECT_EQ(kb.Remaining(), 0u);
  }
}

}  // namespace
}  // namespace nv
