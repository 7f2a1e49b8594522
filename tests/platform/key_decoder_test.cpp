#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/printable.h"
#include "support/key_list.h"

namespace nv {
namespace {

using key::Alt;
using key::AltF;
using key::CtrlF;
using key::F;
using key::ShiftF;
using key::AltEnhancedF;
using key::CtrlEnhancedF;
using key::EnhancedF;
using key::ShiftEnhancedF;

struct Case {
  std::string bytes;
  std::vector<int> keys;
};

// Feeds the bytes in chunks cut at the given positions, all at time 0.
std::vector<int> DecodeSplit(const std::string& bytes, const std::vector<std::size_t>& cuts,
                             const KeyDecoderOptions& options, bool* pending = nullptr) {
  KeyDecoder decoder(options);
  std::vector<int> keys;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    decoder.Feed(std::string_view(bytes).substr(from, cut - from), 0, keys);
    from = cut;
  }
  decoder.Feed(std::string_view(bytes).substr(from), 0, keys);
  if (pending) *pending = decoder.TimeoutMs(0) != -1;
  return keys;
}

// Every key of a complete sequence comes at once, with nothing left waiting,
// and the keys are the same wherever the bytes are split: at any one point,
// and one byte per call.
void ExpectKeys(const std::vector<Case>& table, const KeyDecoderOptions& options = {}) {
  for (const Case& c : table) {
    SCOPED_TRACE("bytes: " + Printable(c.bytes));
    bool pending = false;
    EXPECT_EQ(DecodeSplit(c.bytes, {}, options, &pending), c.keys);
    EXPECT_FALSE(pending) << "a complete sequence is left waiting";
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
      EXPECT_EQ(DecodeSplit(c.bytes, {cut}, options), c.keys) << "split at " << cut;
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < c.bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(DecodeSplit(c.bytes, everyByte, options), c.keys) << "one byte per call";
  }
}

TEST(KeyDecoderTest, PlainBytes) {
  ExpectKeys({
      {"aZ~ 9", {'a', 'Z', '~', ' ', '9'}},
      {"\r", {key::Enter}},
      {"\n", {key::CtrlEnter}},
      {"\r\n", {key::Enter}},  // CR LF from telnet and some serial terminals is one Enter
      {std::string("\r\0", 2), {key::Enter}},  // and so is telnet's CR NUL
      {"\r\r\n\n", {key::Enter, key::Enter, key::CtrlEnter}},
      {"\t", {key::Tab}},
      {"\x07", {key::CtrlG}},
      {"\x01", {key::CtrlA}},
      {"\x02\x06\x0b\x1f", {2, 6, 11, 31}},  // refused later with a bell
      {std::string("\0", 1), {}},            // NUL (Ctrl-Space) is dropped
  });
}

// Where the terminal sends the keypad's Enter as a line feed (alacritty), a
// line feed is Enter; CR LF is still one Enter, and the other keys are as
// anywhere.
TEST(KeyDecoderTest, WhereALineFeedIsTheKeypadsEnterItIsEnter) {
  KeyDecoderOptions keypadLf;
  keypadLf.lineFeedIsEnter = true;
  ExpectKeys({
      {"\n", {key::Enter}},
      {"\r\n", {key::Enter}},
      {"\n\n\r", {key::Enter, key::Enter, key::Enter}},
      {"a\nb", {'a', key::Enter, 'b'}},
      {"\x1b[13;5u", {key::CtrlEnter}},  // Ctrl-Enter told by a sequence stays Ctrl-Enter
      {"\t\x07", {key::Tab, key::CtrlG}},
  }, keypadLf);
}

TEST(KeyDecoderTest, EraseCharacterIsBackspaceAndTheOtherIsCtrlBackspace) {
  KeyDecoderOptions del;
  del.eraseChar = 0x7F;
  ExpectKeys({{"\x7f", {key::Backspace}}, {"\x08", {key::CtrlBackspace}}}, del);
  KeyDecoderOptions ctrlH;
  ctrlH.eraseChar = 0x08;
  ExpectKeys({{"\x08", {key::Backspace}}, {"\x7f", {key::CtrlBackspace}}}, ctrlH);
  KeyDecoderOptions none;  // no erase character set: 7Fh, as most terminals send
  none.eraseChar = 0;
  ExpectKeys({{"\x7f", {key::Backspace}}, {"\x08", {key::CtrlBackspace}}}, none);
  // The extended forms are Ctrl-Backspace whatever the erase character.
  ExpectKeys({{"\x1b[127;5u", {key::CtrlBackspace}}, {"\x1b[127u", {key::Backspace}}}, ctrlH);
}

TEST(KeyDecoderTest, Xterm) {
  ExpectKeys({
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {key::Up, key::Down, key::Right, key::Left}},
      {"\x1bOA\x1bOD", {key::Up, key::Left}},  // application cursor keys
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {key::Home, key::End, key::Home, key::End}},
      {"\x1b[1;5H", {key::CtrlHome}},
      {"\x1b[1;5F", {key::CtrlEnd}},
      {"\x1b[5H", {key::CtrlHome}},  // modifier as the only parameter
      {"\x1b[1;2H\x1b[1;3F", {key::Home, key::End}},  // Shift-Home, Alt-End: no codes of their own
      {"\x1b[1;5A\x1b[1;6D\x1b[1;2B", {key::Up, key::Left, key::Down}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {key::Ins, key::Del, key::PgUp, key::PgDn}},
      {"\x1b[3;5~\x1b[5;2~", {key::Del, key::PgUp}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {F(1), F(2), F(3), F(4)}},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {F(5), F(6), F(7), F(8), F(9), F(10)}},
      {"\x1b[1;2P\x1b[1;5Q\x1b[1;3R\x1b[1;9S", {ShiftF(1), CtrlF(2), AltF(3), AltF(4)}},
      {"\x1b[1;6P\x1b[1;7P\x1b[1;4P", {CtrlF(1), AltF(1), AltF(1)}},  // Alt before Ctrl before Shift
      {"\x1b[15;2~\x1b[17;5~\x1b[21;3~", {ShiftF(5), CtrlF(6), AltF(10)}},
      {"\x1bO2P\x1bO5Q\x1bO3R\x1bO1;5S", {ShiftF(1), CtrlF(2), AltF(3), CtrlF(4)}},
      // F11 and F12, keys of their own; with Shift, Ctrl, Alt; Alt as an ESC first.
      {"\x1b[23~\x1b[24~", {EnhancedF(11), EnhancedF(12)}},
      {"\x1b[23;2~\x1b[24;5~\x1b[23;3~\x1b\x1b[24~",
       {ShiftEnhancedF(11), CtrlEnhancedF(12), AltEnhancedF(11), AltEnhancedF(12)}},
      {"\x1b[Z", {key::ShiftTab}},
      // Keys sent in the CSI u and modifyOtherKeys forms.
      {"\x1b[13;5u\x1b[27;5;13~", {key::CtrlEnter, key::CtrlEnter}},
      {"\x1b[13u\x1b[13;2u", {key::Enter, key::Enter}},
      {"\x1b[127;5u\x1b[27;5;127~\x1b[8;5u", {key::CtrlBackspace, key::CtrlBackspace, key::CtrlBackspace}},
      {"\x1b[127u\x1b[9;2u\x1b[9u\x1b[27u", {key::Backspace, key::ShiftTab, key::Tab, key::Esc}},
      {"\x1b[97;5u\x1b[103;5u\x1b[27;5;103~", {key::CtrlA, key::CtrlG, key::CtrlG}},
      {"\x1b[97u\x1b[97;2u\x1b[27;2;65~", {'a', 'A', 'A'}},
      {"\x1b[97;3u\x1b[27;3;97~\x1b[65;4u", {Alt('a'), Alt('a'), Alt('a')}},  // Alt-a, with Shift too
      {"\x1b[13;3u\x1b[9;3u\x1b[127;3u\x1b[27;3u", {key::AltEnter, key::AltTab, key::AltBackspace, key::AltEsc}},
      {"\x1b[49;5u\x1b[97;7u", {}},  // Ctrl-1 and Ctrl-Alt-a have no codes
      // e acute; the euro sign has no CP437 code, nor has Alt with e acute.
      {"\x1b[233u\x1b[8364u\x1b[233;3u", {0x82, key::Unmapped, key::Unmapped}},
      {"\x1b[97;1:3u\x1b[57399u", {}},  // a key release; a private-use key
      // ESC before a key: Alt for a function key, a character or a control
      // key; else the Esc key and the key.
      {"\x1b\x1bOP\x1b\x1b[1;2Q", {AltF(1), AltF(2)}},
      {"\x1b\x1b[A", {key::Esc, key::Up}},
      {"\x1b" "a\x1b\r", {Alt('a'), key::AltEnter}},
      {"\x1b\x1b\x1b[21~", {key::Esc, AltF(10)}},
      // Recorded from xterm 379: the editing keys with Ctrl and Alt, keypad 5.
      {"\x1b[2;5~\x1b[2;3~\x1b[3;3~\x1b[1;3H\x1bOE", {key::Ins, key::Ins, key::Del, key::Home}},
      // Alt as xterm sends it by default (eightBitInput): the letter with the
      // high bit set, in UTF-8. Alt-x is o slash, which CP437 lacks; Alt-n is
      // i circumflex and Alt-1 the plus-minus sign, which are characters of
      // CP437 that every screen refuses as DOS refused Alt-N.
      {"\xc3\xb8\xc3\xae\xc2\xb1", {key::Unmapped, 0x8C, 0xF1}},
  });
}

TEST(KeyDecoderTest, Rxvt) {
  ExpectKeys({
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {F(1), F(2), F(3), F(4)}},
      // Shift-F1 and Shift-F2 send F11's and F12's bytes, and are taken as those.
      {"\x1b[23~\x1b[24~\x1b[25~\x1b[26~\x1b[28~",
       {EnhancedF(11), EnhancedF(12), ShiftF(3), ShiftF(4), ShiftF(5)}},
      {"\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
       {ShiftF(6), ShiftF(7), ShiftF(8), ShiftF(9), ShiftF(10)}},
      {"\x1b[11^\x1b[15^\x1b[21^", {CtrlF(1), CtrlF(5), CtrlF(10)}},
      {"\x1b[25^\x1b[34^", {CtrlF(3), CtrlF(10)}},  // Ctrl-Shift: Ctrl wins
      {"\x1b[23^\x1b[24$\x1b[23@", {CtrlEnhancedF(11), ShiftEnhancedF(12), CtrlEnhancedF(11)}},
      {"\x1b[7~\x1b[8~\x1b[7^\x1b[8^", {key::Home, key::End, key::CtrlHome, key::CtrlEnd}},
      {"\x1b[7$\x1b[8@", {key::Home, key::CtrlEnd}},
      {"\x1b[7$x\x1b[2$5", {key::Home, 'x', key::Ins, '5'}},  // $ ends the key
      {"\x1b[3^\x1b[5$\x1b[6@", {key::Del, key::PgUp, key::PgDn}},
      {"\x1b[a\x1b[d\x1bOa\x1bOc", {key::Up, key::Left, key::Up, key::Right}},  // Shift- and Ctrl-arrows
      {"\x1bOM\x1bOp\x1bOy\x1bOk\x1bOj\x1bOn", {key::Enter, '0', '9', '+', '*', '.'}},  // keypad
      {"\x1b\x1b[11~\x1b\x1b[15~", {AltF(1), AltF(5)}},
      {"\x1b\x1b[7^", {key::Esc, key::CtrlHome}},
      // Recorded from rxvt-unicode 9.30, the cursor keys in application mode
      // and the keypad in numeric mode: the editing keys alone, with Shift,
      // with Ctrl, with Alt.
      {"\x1b[2~\x1b[3~\x1b[7~\x1b[8~\x1b[5~\x1b[6~\x1bOA\x1bOD",
       {key::Ins, key::Del, key::Home, key::End, key::PgUp, key::PgDn, key::Up, key::Left}},
      {"\x1b[3$\x1b[7$\x1b[8$\x1b[a", {key::Del, key::Home, key::End, key::Up}},
      {"\x1b[2^\x1b[3^\x1b[7^\x1b[8^\x1b[5^\x1bOa",
       {key::Ins, key::Del, key::CtrlHome, key::CtrlEnd, key::PgUp, key::Up}},
      {"\x1b\x1b[2~\x1b\x1b[8~\x1b\x1bOA", {key::Esc, key::Ins, key::Esc, key::End, key::Esc, key::Up}},
      {"\x1b[11~\x1b[14~\x1b[21~\x1b[25~\x1b[12^\x1b\x1b[13~\x1b\x1b[21~",
       {F(1), F(4), F(10), ShiftF(3), CtrlF(2), AltF(3), AltF(10)}},
      // The keypad with Num Lock off (Shift with it: its digits, as on the PC).
      {"\x1b[7~\x1b[8~\x1b[2~\x1b[3~\r+\x1bOw\x1bOn", {key::Home, key::End, key::Ins, key::Del, key::Enter, '+', '7', '.'}},
      {"\x1b" "a\x1bx\x1bN\x1b" "1\x1b-\x1b[\x1b\x7f\x1b\r\x1b\t",
       {Alt('a'), Alt('x'), Alt('n'), Alt('1'), Alt('-'), Alt('['), key::AltBackspace, key::AltEnter, key::AltTab}},
      {"\xc3\xa9\xe2\x82\xac", {0x82, key::Unmapped}},  // e acute, the euro sign
  });
}

// st, whose Insert, Delete and Ctrl-End depend on the keypad's mode; the
// program leaves the keypad in numeric mode, where st sends CSI 4h, CSI P and
// CSI J for them. CSI P is Delete, never F1.
TEST(KeyDecoderTest, St) {
  ExpectKeys({
      // Recorded from st 0.9, the cursor keys in application mode and the
      // keypad in numeric mode, as the program sets them.
      {"\x1b[4h\x1b[P\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1bOA\x1bOC",
       {key::Ins, key::Del, key::Home, key::End, key::PgUp, key::PgDn, key::Up, key::Right}},
      {"\x1b[2K\x1b[1;2H\x1b[K\x1b[1;2A", {key::Del, key::Home, key::End, key::Up}},  // with Shift
      // With Ctrl: Insert, Delete (followed by a key), Home (no Ctrl form in
      // st), End, PgUp, Up.
      {"\x1b[L\x1b[M\x1b[1~\x1b[J\x1b[5;5~\x1b[1;5A",
       {key::Ins, key::Del, key::Home, key::CtrlEnd, key::PgUp, key::Up}},
      {"\x1b[M\x1b[M\r", {key::Del, key::Del, key::Enter}},
      {"\x1bOP\x1bOQ\x1bOS\x1b[15~\x1b[21~\x1b[23~", {F(1), F(2), F(4), F(5), F(10), EnhancedF(11)}},
      {"\x1b[1;2P\x1b[1;5Q\x1b[1;3R\x1b[21;3~", {ShiftF(1), CtrlF(2), AltF(3), AltF(10)}},
      {"\x1b[E\r+", {key::Enter, '+'}},  // keypad 5 (no key), Enter and plus
      {"\x1b" "a\x1bx\x1bN\x1b" "1\x1b \x1b\x7f\x1b\r",
       {Alt('a'), Alt('x'), Alt('n'), Alt('1'), ' ', key::AltBackspace, key::AltEnter}},
      // The cursor keys in normal mode: Home, Up; Shift-Home.
      {"\x1b[H\x1b[A\x1b[2J", {key::Home, key::Up, key::Home}},
      // The keypad in application mode: the forms xterm sends.
      {"\x1b[2~\x1b[3~\x1b[1;5F\x1b[3;5~\x1b[2;5~\x1b[3;2~",
       {key::Ins, key::Del, key::CtrlEnd, key::Del, key::Ins, key::Del}},
      // F1 only in its own forms: CSI P, Q, R, S without parameters are no
      // function keys (and only CSI P is a key at all).
      {"\x1b[P\x1b[1;2P\x1b[2P\x1b[Q\x1b[R\x1b[Sz", {key::Del, ShiftF(1), ShiftF(1), 'z'}},
      {"\x1b[4l\x1b[3h\x1b[4;1h\x1b[1Jz", {key::Ins, 'z'}},
  });
}

// VTE (GNOME Terminal and its kin) and Windows Terminal send xterm's forms;
// these rows are their terminfo entries' keys.
TEST(KeyDecoderTest, VteAndWindowsTerminal) {
  ExpectKeys({
      {"\x1bOH\x1bOF\x1b[H\x1b[F\x1b[E", {key::Home, key::End, key::Home, key::End}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[3;2~", {key::Ins, key::Del, key::PgUp, key::PgDn, key::Del}},
      {"\x1b[1;5H\x1b[1;5F\x1b[1;2H\x1b[1;2F", {key::CtrlHome, key::CtrlEnd, key::Home, key::End}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[24~", {F(1), F(4), F(5), EnhancedF(12)}},
      {"\x1b[1;2P\x1b[1;5S\x1b[1;3Q\x1b[21;5~\x1b[1;6P", {ShiftF(1), CtrlF(4), AltF(2), CtrlF(10), CtrlF(1)}},
      {"\x1bOM\x1bx\x1b\r", {key::Enter, Alt('x'), key::AltEnter}},
  });
}

TEST(KeyDecoderTest, Putty) {
  ExpectKeys({
      // ESC [n~ function keys (the default), with Shift as F11..F20.
      {"\x1b[11~\x1b[15~\x1b[21~", {F(1), F(5), F(10)}},
      {"\x1b[23~\x1b[25~\x1b[34~", {EnhancedF(11), ShiftF(3), ShiftF(10)}},
      {"\x1b[1~\x1b[4~\x1b[2~\x1b[3~", {key::Home, key::End, key::Ins, key::Del}},
      // Linux, VT400 / Xterm R6 and VT100+ function keys.
      {"\x1b[[A\x1b[[E\x1b[17~", {F(1), F(5), F(6)}},
      {"\x1bOP\x1bOS\x1b[15~", {F(1), F(4), F(5)}},
      {"\x1bOT\x1bOY", {F(5), F(10)}},
      // Xterm 216+ function keys and xterm-style modified arrows.
      {"\x1b[1;5P\x1b[15;5~\x1b[1;2S", {CtrlF(1), CtrlF(5), ShiftF(4)}},
      {"\x1b[1;5D\x1bOA", {key::Left, key::Up}},
      {"\x1b\x1b[11~\x1b\x1bOP\x1b\x1b[[B", {AltF(1), AltF(1), AltF(2)}},  // Alt sends ESC first
      {"\x1b[Z", {key::ShiftTab}},
  });
}

TEST(KeyDecoderTest, TmuxAndScreen) {
  ExpectKeys({
      {"\x1b[1~\x1b[4~\x1b[5~\x1b[6~", {key::Home, key::End, key::PgUp, key::PgDn}},
      {"\x1bOP\x1bOQ\x1b[15~\x1b[21~", {F(1), F(2), F(5), F(10)}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {key::Up, key::Down, key::Right, key::Left}},
      {"\x1b[1;5H\x1b[1;5F", {key::CtrlHome, key::CtrlEnd}},  // xterm-keys on
      {"\x1b[1;2P\x1b[1;5P\x1b[1;3P\x1b[20;3~", {ShiftF(1), CtrlF(1), AltF(1), AltF(9)}},
      {"\x1bOw\x1bOn\x1bOm\x1bOo\x1bOl\x1bOM", {'7', '.', '-', '/', ',', key::Enter}},  // keypad forms
      {"\x1bOE\x1b[E\x1b[G", {}},  // keypad 5 has no code
      {"\x1b[13;5u\x1b[27;5;13~\x1b[9;5u", {key::CtrlEnter, key::CtrlEnter, key::Tab}},  // extended-keys
      {"\x1b\x1bOP\x1b\x1b[15~", {AltF(1), AltF(5)}},
  });
}

TEST(KeyDecoderTest, LinuxConsole) {
  ExpectKeys({
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {F(1), F(2), F(3), F(4), F(5)}},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {F(6), F(7), F(8), F(9), F(10)}},
      // F11, F12, then Shift-F3 to Shift-F8 (the kernel tells Shift-F1 and F2, below).
      {"\x1b[23~\x1b[24~\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~",
       {EnhancedF(11), EnhancedF(12), ShiftF(3), ShiftF(4), ShiftF(5), ShiftF(6), ShiftF(7), ShiftF(8)}},
      {"\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {key::Home, key::End, key::Ins, key::Del, key::PgUp, key::PgDn}},
      {"\x1b[A\x1b[D", {key::Up, key::Left}},
      {"\x1b[[F\x1b[[Az", {F(1), 'z'}},  // an unknown ESC [ [ form is dropped
      {"\x1b\x1b[[A", {AltF(1)}},
  });
}

TEST(KeyDecoderTest, LinuxConsoleAsksTheKernelForTheModifiers) {
  constexpr int kShift = 1, kCtrl = 4, kAlt = 8, kCtrlRight = 0x80;
  struct ModCase {
    std::string bytes;
    int state;
    std::vector<int> keys;
  };
  const std::vector<ModCase> table = {
      {"\x1b[[A", 0, {F(1)}},
      {"\x1b[[A", kShift, {ShiftF(1)}},
      {"\x1b[[A", kCtrl, {CtrlF(1)}},
      {"\x1b[[A", kAlt, {AltF(1)}},
      {"\x1b[[E", kShift | kCtrl, {CtrlF(5)}},
      {"\x1b[17~", kShift, {ShiftF(6)}},
      {"\x1b[21~", kCtrl, {CtrlF(10)}},
      {"\x1b[23~", kShift, {ShiftF(1)}},  // the console's Shift-F1 and F2 send F11's and F12's bytes
      {"\x1b[24~", kShift, {ShiftF(2)}},
      {"\x1b[23~", kShift | kCtrl, {CtrlF(1)}},
      {"\x1b[23~", kCtrl, {CtrlEnhancedF(11)}},
      {"\x1b[24~", 0, {EnhancedF(12)}},
      {"\x1b[1~", kCtrl, {key::CtrlHome}},
      {"\x1b[4~", kCtrlRight, {key::CtrlEnd}},
      {"\x1b[1~", kShift, {key::Home}},
      {"\x1b[A", kCtrl, {key::Up}},
      {"\t", kShift, {key::ShiftTab}},
      {"\t", 0, {key::Tab}},
      {"\r", kCtrl, {key::CtrlEnter}},
      {"\x7f", kCtrl, {key::CtrlBackspace}},
      {"a", kCtrl | kAlt, {'a'}},  // characters carry their own modifiers
      {"\x1b[1;2P", kCtrl, {ShiftF(1)}},  // modifiers sent in the sequence win
      {"\x1b[1;5H", 0, {key::CtrlHome}},
      {"\x1b\x1b[[B", 0, {AltF(2)}},
  };
  for (const ModCase& c : table) {
    KeyDecoderOptions options;
    options.consoleModifiers = [&c] { return c.state; };
    SCOPED_TRACE("shift state " + std::to_string(c.state));
    ExpectKeys({{c.bytes, c.keys}}, options);
  }
}

// A character that CP437 lacks is a key no screen takes, so that each
// refuses it as it refuses any other (with the bell, where keys are refused
// with one), instead of it vanishing.
TEST(KeyDecoderTest, Utf8IsTakenAsCp437) {
  ExpectKeys({
      {"\xc3\xa9\xce\xa9", {0x82, 0xEA}},  // e acute, omega
      {"\xe2\x94\x80\xe2\x96\x91", {0xC4, 0xB0}},  // box drawing, light shade
      {"\xc3\x9f\xc2\xa0", {0xE1, 0xFF}},  // sharp s, no-break space
      {"\xe2\x82\xac\xe4\xb8\xad", {key::Unmapped, key::Unmapped}},  // the euro sign, a Chinese character
      {"\xf0\x9f\x98\x80", {key::Unmapped}},  // an emoji
      // The glyphs of 01h, 0Dh and 15h (the section sign) are not Ctrl-A,
      // Enter and Ctrl-U: those would be keys of another meaning.
      {"\xe2\x98\xba\xe2\x99\xaa\xc2\xa7", {key::Unmapped, key::Unmapped, key::Unmapped}},
  });
}

// On a terminal that speaks CP437 a byte that is no UTF-8 is a CP437 character.
TEST(KeyDecoderTest, OnACp437TerminalOtherBytesAreCp437) {
  KeyDecoderOptions cp437;
  cp437.cp437Terminal = true;
  ExpectKeys({
      {"\xc3\xa9", {0x82}},  // UTF-8 is still read
      {"\x82\x9a", {0x82, 0x9A}},
      {"\xc3" "a", {0xC3, 'a'}},
      {"\xe2\x94x", {0xE2, 0x94, 'x'}},
      {"\xc0\x80\xff", {0xC0, 0x80, 0xFF}},  // overlong form, FFh
      {"\xed\xa0\x80", {0xED, 0xA0, 0x80}},  // a surrogate
      {"\xc3\x1b[A", {0xC3, key::Up}},
  }, cp437);
  KeyDecoder d(cp437);
  std::vector<int> keys;
  d.Feed("\xc3", 0, keys);
  d.Tick(100, keys);
  EXPECT_EQ(keys, std::vector<int>{0xC3}) << "a lone UTF-8 lead byte";
}

// Elsewhere it is the 8-bit meta form: Alt with the character of its low
// seven bits, as xterm sends Alt in an 8-bit locale (recorded from xterm 379
// under LANG=C: Alt-x F8h, Alt-Shift-N CEh, Alt-1 B1h, Alt-minus ADh,
// Alt-Backspace FFh). A UTF-8 lead byte (Alt-a is E1h) waits for the rest.
TEST(KeyDecoderTest, ElsewhereOtherBytesAreEightBitAlt) {
  ExpectKeys({
      {"\xf8\xce\x1b[A", {Alt('x'), Alt('n'), key::Up}},
      {"\xb1\xad\xff\xa0", {Alt('1'), Alt('-'), key::AltBackspace, ' '}},
      {"\xc1\xdb\x1b[A", {Alt('a'), Alt('['), key::Up}},
      {"\xe1" "b", {Alt('a'), 'b'}},
      {"\x8d\x89\x9b", {key::AltEnter, key::AltTab, key::AltEsc}},
      {"\x81\x80", {key::Unmapped, key::Unmapped}},  // Ctrl-Alt-A and Ctrl-Alt-Space have no code
      {"\xe2\x94x", {Alt('b'), key::Unmapped, 'x'}},
      {"\xc3\xa9", {0x82}},  // UTF-8 is UTF-8
  });
  KeyDecoder d;
  std::vector<int> keys;
  d.Feed("\xe1", 0, keys);
  EXPECT_TRUE(keys.empty());
  d.Tick(100, keys);
  EXPECT_EQ(keys, std::vector<int>{Alt('a')}) << "a lone UTF-8 lead byte";
}

// Alt with a character is the DOS extended key of its key (ESC x is Alt-X,
// -45); capitals and shifted characters are those of their key.
TEST(KeyDecoderTest, AltWithACharacterIsTheDosExtendedKey) {
  ExpectKeys({
      {"\x1bX\x1bq\x1bp\x1b" "a\x1bl\x1bz\x1bm\x1bx", {-45, -16, -25, -30, -38, -44, -50, -45}},
      {"\x1b" "1\x1b" "0\x1b-\x1b=\x1b!\x1b)\x1b_\x1b+", {-120, -129, -130, -131, -120, -129, -130, -131}},
      {"\x1b]\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/", {-27, -39, -40, -41, -43, -51, -52, -53}},
      {"\x1b{\x1b}\x1b:\x1b\"\x1b~\x1b|\x1b<\x1b>\x1b?", {-26, -27, -39, -40, -41, -43, -51, -52, -53}},
      {"\x1b@\x1b#\x1b$\x1b%\x1b&\x1b*\x1b(", {-121, -122, -123, -124, -126, -127, -128}},
      {"\x1b ", {' '}},  // Alt-Space is Space, as the PC keyboard gives it
      {"\x1b\r\n\x1b\t\x1b\x7f\x1b\x08", {-28, -165, -14, -14}},  // Enter (with telnet's LF), Tab, Backspace
      {"\x1b\x01\x1b\x07", {key::Unmapped, key::Unmapped}},  // Ctrl-Alt-A, Ctrl-Alt-G
      {"\x1b\x1bx\x1b\xc3\xa9", {key::Esc, Alt('x'), key::Esc, 0x82}},  // Esc, then Alt-X; Esc and e acute
      {"\x1b[\x1b\r\x1bO\x1b[A", {Alt('['), key::AltEnter, Alt('o'), key::Up}},
  });
  // Every character of the main block has a code of its own kind, none
  // shared with another key the program knows.
  const std::vector<int> extended = test::ExtendedKeys();
  std::set<int> others(extended.begin(), extended.end());
  others.insert(key::Unmapped);
  for (int c = '!'; c <= '~'; ++c) {
    SCOPED_TRACE(std::string("Alt with ") + static_cast<char>(c));
    EXPECT_LT(Alt(c), 0);
    EXPECT_EQ(others.count(Alt(c)), 0u);
  }
}

TEST(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  const std::string junk(1000, '1');
  ExpectKeys({
      {"\x1b[200~ab\x1b[201~z", {'a', 'b', 'z'}},  // bracketed paste: the markers go
      {"\x1b[I\x1b[Oz", {'z'}},                     // focus in and out
      {"\x1b]11;rgb:0000/0000/0000\x07z", {'z'}},   // OSC ended by BEL
      {"\x1b]0;title\x1b\\z", {'z'}},               // OSC ended by ST
      {"\x1bP1$r0m\x1b\\z", {'z'}},                 // DCS
      {"\x1b_Gi=1;OK\x1b\\z", {'z'}},               // APC
      {"\x1b[<0;10;5M\x1b[<0;10;5mz", {'z'}},       // SGR mouse
      {"\x1b[M !!z", {'z'}},                        // X10 mouse, its three bytes too
      {"\x1b[M`\xe0\xffz", {'z'}},
      {"\x1b[32;5;6Mz", {'z'}},                     // urxvt mouse
      {"\x1b[?62;22c\x1b[12;40R\x1b[?2004;1$yz", {'z'}},  // answers to queries
      {"\x1b[5x\x1b[99~\x1b[1;2;3;4;5A\x1b[1 qz", {'z'}},
      {"\x1bO5E\x1bOZz", {'z'}},
      {"\x1b[" + junk + "mz", {'z'}},               // too long to keep
      {"\x1b[1" + std::string(40, ':') + "Hz", {'z'}},  // its kept start would be Home
      {"\x1b[1;5\x07", {key::CtrlG}},               // cut short by a control byte
      {"\x1b[1;\x1b[A", {key::Up}},                 // cut short by ESC
      {"\x1b]0;x\x1b[B", {key::Down}},
  });
}

// Answers to cursor position queries are taken as answers only while one is
// awaited for their row, and only in their exact form; then neither as keys
// nor as anything else, wherever the bytes are cut. The keys around them keep
// their order.
TEST(KeyDecoderTest, CursorReportsAreTakenOnlyWhileAwaited) {
  struct ReportCase {
    const char* what;
    std::string bytes;
    std::vector<int> awaited;  // the rows
    std::vector<int> keys;
    std::vector<std::pair<int, int>> reports;
    int left;  // answers still awaited after
  };
  const std::vector<ReportCase> table = {
      {"one awaited answer", "\x1b[2;3R", {2}, {}, {{2, 3}}, 0},
      {"two, with keys typed around them", "a\x1b[2;3Rb\x1b[3;2R\r", {2, 3}, {'a', 'b', key::Enter}, {{2, 3}, {3, 2}}, 0},
      {"answers in another order than asked", "\x1b[3;2R\x1b[2;3R", {2, 3}, {}, {{3, 2}, {2, 3}}, 0},
      {"DEC's form, with and without the page", "\x1b[?2;3R\x1b[?3;4;1R", {2, 3}, {}, {{2, 3}, {3, 4}}, 0},
      {"an answer for a row not asked", "\x1b[4;3R", {2}, {}, {}, 1},
      {"Shift-F3 and Ctrl-F3 while answers are awaited", "\x1b[1;2R\x1b[1;5R", {2}, {ShiftF(3), CtrlF(3)}, {}, 1},
      {"one answer awaited, two come", "\x1b[2;3R\x1b[2;2R", {2}, {}, {{2, 3}}, 0},
      {"unawaited, the answer's form is no key", "\x1b[2;3R", {}, {}, {}, 0},
      {"an answer still awaited stays awaited", "x", {2}, {'x'}, {}, 1},
      {"not the answer's form: one field, three, an empty one",
       "\x1b[2R\x1b[2;3;4R\x1b[;3R\x1b[?2R", {2}, {ShiftF(3), AltF(3)}, {}, 1},
      {"another sequence ending in R is no answer", "\x1b[?2$R\x1b[2:1;3R", {2}, {}, {}, 1},
  };
  for (const ReportCase& c : table) {
    SCOPED_TRACE(std::string(c.what) + ", bytes: " + Printable(c.bytes));
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      for (bool everyByte : {false, true}) {
        KeyDecoder decoder;
        for (int row : c.awaited) decoder.AwaitReport(row);
        std::vector<int> keys;
        if (everyByte) {
          for (char b : c.bytes) decoder.Feed(std::string_view(&b, 1), 0, keys);
        } else {
          decoder.Feed(std::string_view(c.bytes).substr(0, cut), 0, keys);
          decoder.Feed(std::string_view(c.bytes).substr(cut), 0, keys);
        }
        std::vector<std::pair<int, int>> reports;
        for (const CursorReport& r : decoder.TakeReports()) reports.emplace_back(r.row, r.col);
        EXPECT_EQ(keys, c.keys) << "cut at " << cut;
        EXPECT_EQ(reports, c.reports) << "cut at " << cut;
        EXPECT_EQ(decoder.ReportsAwaited(), c.left);
        EXPECT_EQ(decoder.TimeoutMs(0), -1);
      }
    }
  }
}

TEST(KeyDecoderTest, LoneEscWaitsForTheDelay) {
  KeyDecoder d;
  std::vector<int> keys;
  d.Feed("\x1b", 1000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(d.TimeoutMs(1000), 25);
  d.Tick(1024, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(d.TimeoutMs(1024), 1);
  d.Tick(1025, keys);
  EXPECT_EQ(keys, std::vector<int>{key::Esc});
  EXPECT_EQ(d.TimeoutMs(1025), -1);
  d.Tick(2000, keys);
  EXPECT_EQ(keys, std::vector<int>{key::Esc});
}

TEST(KeyDecoderTest, EscDelayComesFromTheOptions) {
  KeyDecoderOptions options;
  options.escDelayMs = 100;
  KeyDecoder d(options);
  std::vector<int> keys;
  d.Feed("\x1b", 0, keys);
  EXPECT_EQ(d.TimeoutMs(0), 100);
  d.Tick(99, keys);
  d.Feed("OP", 99, keys);
  EXPECT_EQ(keys, std::vector<int>{F(1)});
}

// Each step feeds bytes at a time (or ticks when bytes is empty); the keys
// are those delivered by the end.
struct TimedStep {
  std::int64_t at;
  std::string bytes;
};
struct TimedCase {
  const char* what;
  std::vector<TimedStep> steps;
  std::vector<int> keys;
};

TEST(KeyDecoderTest, SequencesSplitInTime) {
  const std::vector<TimedCase> table = {
      {"ESC then [A soon after is Up", {{0, "\x1b"}, {10, "[A"}, {100, ""}}, {key::Up}},
      {"ESC then [A after the delay is typed", {{0, "\x1b"}, {40, "[A"}, {100, ""}},
       {key::Esc, '[', 'A'}},
      {"the delay restarts with every byte", {{0, "\x1b[1"}, {20, ";5"}, {40, "H"}}, {key::CtrlHome}},
      {"ESC then a letter soon after is Alt with it", {{0, "\x1b"}, {5, "a"}}, {Alt('a')}},
      {"ESC then a letter after the delay is Esc and the letter", {{0, "\x1b"}, {25, "a"}}, {key::Esc, 'a'}},
      {"ESC ESC is two Esc", {{0, "\x1b"}, {5, "\x1b"}, {100, ""}}, {key::Esc, key::Esc}},
      {"ESC [ alone is Alt-[", {{0, "\x1b["}, {100, ""}}, {Alt('[')}},
      {"ESC O alone is Alt-O", {{0, "\x1bO"}, {100, ""}}, {Alt('o')}},
      {"ESC P, ESC ], ESC X, ESC ^ and ESC _ alone are Alt with them",
       {{0, "\x1bP"}, {100, "\x1b]"}, {200, "\x1bX"}, {300, "\x1b^"}, {400, "\x1b_"}, {500, ""}},
       {Alt('p'), Alt(']'), Alt('x'), Alt('6'), Alt('-')}},
      {"ESC ESC [ alone is Esc and Alt-[", {{0, "\x1b\x1b["}, {100, ""}}, {key::Esc, Alt('[')}},
      {"ESC ] ESC alone is Alt-] and Esc", {{0, "\x1b]\x1b"}, {100, ""}}, {Alt(']'), key::Esc}},
      {"ESC [ M alone is st's Ctrl-Delete", {{0, "\x1b[M"}, {100, ""}}, {key::Del}},
      {"ESC [ M and a byte is a mouse report cut short", {{0, "\x1b[M "}, {100, "x"}}, {'x'}},
      {"an unfinished sequence is dropped", {{0, "\x1b[1;5"}, {100, ""}, {110, "H"}}, {'H'}},
      {"an unfinished ESC [ [ is dropped", {{0, "\x1b[["}, {100, ""}}, {}},
      {"a lone UTF-8 lead byte is the 8-bit form of Alt", {{0, "\xc3"}, {100, ""}}, {Alt('c')}},
      {"a UTF-8 character split in time", {{0, "\xe2\x94"}, {10, "\x80"}}, {0xC4}},
      {"LF long after CR is Ctrl-Enter", {{0, "\r"}, {100, "\n"}}, {key::Enter, key::CtrlEnter}},
  };
  for (const TimedCase& c : table) {
    KeyDecoder d;
    std::vector<int> keys;
    for (const TimedStep& step : c.steps) {
      if (step.bytes.empty()) {
        d.Tick(step.at, keys);
      } else {
        d.Feed(step.bytes, step.at, keys);
      }
    }
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_EQ(d.TimeoutMs(1000), -1) << c.what;
  }
}

// Random byte strings rich in the bytes of sequences: the keys never depend on
// where the bytes are cut, and every key is one the program knows.
TEST(KeyDecoderTest, AnyBytesGiveKnownKeysWhereverCut) {
  std::set<int> known = {key::ShiftTab, key::Home, key::Up, key::PgUp, key::Left, key::Right,
                         key::End, key::Down, key::PgDn, key::Ins, key::Del, key::CtrlEnd,
                         key::CtrlHome};
  for (int n = 1; n <= 10; ++n) known.insert({F(n), ShiftF(n), CtrlF(n), AltF(n)});
  for (int n = 11; n <= 12; ++n) known.insert({EnhancedF(n), ShiftEnhancedF(n), CtrlEnhancedF(n), AltEnhancedF(n)});
  for (int c = '!'; c <= '~'; ++c) known.insert(Alt(c));
  known.insert({key::AltEsc, key::AltBackspace, key::AltEnter, key::AltTab, key::Unmapped});
  static const char kAlphabet[] =
      "\x1b\x1b\x1b[[O;;15~^$@ABHPZMuac\r\n\x7f\x08\x07\x00\xc3\xa9\xe2\x94\x80]\\:<?";
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int length = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
    SCOPED_TRACE("bytes: " + Printable(bytes));
    KeyDecoder whole;
    std::vector<int> expected;
    whole.Feed(bytes, 0, expected);
    whole.Tick(1000, expected);
    EXPECT_EQ(whole.TimeoutMs(1000), -1);
    for (int k : expected) {
      EXPECT_TRUE((k >= 1 && k <= 255) || known.count(k)) << "key " << k;
    }
    KeyDecoder pieces;
    std::vector<int> keys;
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t len = 1 + random() % 4;
      pieces.Feed(std::string_view(bytes).substr(i, len), 0, keys);
      i += len;
    }
    pieces.Tick(1000, keys);
    EXPECT_EQ(keys, expected);
  }
}

// The program as the terminal backend runs it: reads of the terminal, work
// of its own, and waits for input in which nothing came; the decoder's clock
// is the WaitClock, which counts the waits only.
struct Event {
  enum Kind { Read, Busy, Wait } kind;
  int ms = 0;
  std::string bytes;
};
Event ReadOf(std::string bytes) { return {Event::Read, 0, std::move(bytes)}; }
Event BusyFor(int ms) { return {Event::Busy, ms, {}}; }
Event WaitFor(int ms) { return {Event::Wait, ms, {}}; }

struct TimelineCase {
  const char* what;
  std::vector<Event> events;
  std::vector<int> keys;
};

std::vector<int> Replay(const std::vector<Event>& events) {
  KeyDecoder decoder;  // Esc delay 25 ms
  WaitClock clock;
  std::int64_t now = 5000;  // a steady clock
  std::vector<int> keys;
  auto wait = [&](int ms) {
    clock.Begin(now);
    now += ms;
    clock.End(now);
    decoder.Tick(clock.Waited(), keys);
  };
  for (const Event& e : events) {
    if (e.kind == Event::Read) decoder.Feed(e.bytes, clock.Waited(), keys);
    if (e.kind == Event::Busy) now += e.ms;
    if (e.kind == Event::Wait) wait(e.ms);
  }
  wait(1000);  // at the end the terminal falls silent
  EXPECT_EQ(decoder.TimeoutMs(clock.Waited()), -1);
  return keys;
}

// Each row is also replayed with any one read cut in two at any byte.
TEST(KeyDecoderTest, OnlySilenceWhileWaitingEndsASequence) {
  const std::vector<TimelineCase> table = {
      {"a sequence split over two reads with a long busy gap", {ReadOf("\x1b["), BusyFor(500), ReadOf("B")},
       {key::Down}},
      {"a short wait, then the busy gap", {ReadOf("\x1b"), WaitFor(10), BusyFor(500), ReadOf("OP")}, {F(1)}},
      {"a UTF-8 character split by a busy gap", {ReadOf("\xe2\x94"), BusyFor(500), ReadOf("\x80")}, {0xC4}},
      {"CR, a busy gap, LF is one Enter", {ReadOf("\r"), BusyFor(500), ReadOf("\n")}, {key::Enter}},
      {"the Esc delay of silence while waiting is the Esc key", {ReadOf("\x1b"), WaitFor(25), ReadOf("[B")},
       {key::Esc, '[', 'B'}},
      {"waits add up across busy gaps", {ReadOf("\x1b"), WaitFor(10), BusyFor(300), WaitFor(15), ReadOf("[B")},
       {key::Esc, '[', 'B'}},
      {"a byte starts the count afresh", {ReadOf("\x1b[1"), WaitFor(20), ReadOf(";5"), WaitFor(20), ReadOf("H")},
       {key::CtrlHome}},
      {"CR, a long wait, LF is Ctrl-Enter", {ReadOf("\r"), WaitFor(100), ReadOf("\n")},
       {key::Enter, key::CtrlEnter}},
  };
  for (const TimelineCase& c : table) {
    EXPECT_EQ(Replay(c.events), c.keys) << c.what;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      if (c.events[i].kind != Event::Read) continue;
      for (std::size_t cut = 1; cut < c.events[i].bytes.size(); ++cut) {
        std::vector<Event> split = c.events;
        const std::string bytes = split[i].bytes;
        split[i].bytes = bytes.substr(0, cut);
        split.insert(split.begin() + static_cast<std::ptrdiff_t>(i) + 1, ReadOf(bytes.substr(cut)));
        EXPECT_EQ(Replay(split), c.keys) << c.what << ", read " << i << " cut after byte " << cut;
      }
    }
  }
}

}  // namespace
}  // namespace nv
