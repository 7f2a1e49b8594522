// The key decoder: turns the bytes a terminal sends into the program's key
// codes (keys.h). Pure code: bytes and the time in, keys out, so that it is
// tested with tables of byte strings; the clock for the Esc delay is the
// caller's.
//
// Each sequence gives one key or none: a sequence it does not know is dropped
// whole, and so are the modifiers a key has no code for; the rules of each
// form stand where the decoder reads it. ESC is Alt before a function key, a
// character or a control key (ESC x is Alt-X, the DOS extended key); before
// other keys it is the Esc key, followed by that key. A sequence still
// incomplete after escDelayMs of the terminal's silence is given up: a lone
// ESC is the Esc key, so that Esc typed and then x is Esc and x. That time is counted by WaitClock, which runs only while the
// program waits for input, so that a sequence split between two reads is not
// given up because the program was busy in between.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nv {

struct KeyDecoderOptions {
  // The terminal's erase character (termios VERASE): it is Backspace, and the
  // other of 08h and 7Fh is Ctrl-Backspace.
  unsigned char eraseChar = 0x7F;
  // How long a lone Esc waits for the rest of a sequence (the ESCDELAY variable).
  int escDelayMs = 25;
  // The terminal sends CP437 (a terminal of the BBS world, or --cp437): a byte
  // from 80h up that is no UTF-8 is a CP437 character. Elsewhere such a byte is
  // the 8-bit meta form, Alt with the character of its low seven bits, as
  // xterm sends Alt-a (E1h) in an 8-bit locale.
  bool cp437Terminal = false;
  // On the Linux console: the shift state of the keyboard (bit 0 Shift, bit 2
  // Ctrl, bit 3 Alt), asked of the kernel where plain bytes cannot tell.
  std::function<int()> consoleModifiers;
  // A line feed alone is Enter (where the terminal sends the keypad's Enter
  // so); elsewhere it is Ctrl-Enter, as Ctrl-J is.
  bool lineFeedIsEnter = false;
};

// The modifier keys held with a key, as a sequence or the kernel tells them.
struct KeyMods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// F1..F12 with their modifiers, Alt before Ctrl before Shift (keys.h); 0
// for keys beyond F12. The Windows console's keys are named by it too.
int FunctionKey(int n, const KeyMods& m);

// The time base of the Esc delay: the milliseconds the program has spent
// waiting for input, taken from a steady clock only between Begin and End.
class WaitClock {
 public:
  // The program begins to wait for input at nowMs (milliseconds of a steady clock).
  void Begin(std::int64_t nowMs);
  // The wait is over at nowMs: input came, a signal, or the timeout.
  void End(std::int64_t nowMs);
  // Milliseconds spent waiting so far; the clock to give the decoder.
  std::int64_t Waited() const { return waited_; }

 private:
  std::int64_t waited_ = 0;
  std::int64_t since_ = 0;
  bool waiting_ = false;
};

// A terminal's answer to a cursor position query (CSI 6 n): where its cursor is.
struct CursorReport {
  int row = 0;
  int col = 0;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderOptions options = {});

  // An answer to a cursor position query is on its way, from a cursor placed
  // on the given row: the next sequence of exactly the answer's form (CSI
  // row ; col R, or DEC's CSI ? row ; col R with an optional page) for that
  // row is taken as the answer, not a key, whenever it comes. A row above 1
  // keeps every answer apart from keys (CSI 1 ; 2 R is Shift-F3); a sequence
  // of that form no answer is awaited for is what it is as a key, or nothing.
  void AwaitReport(int row) { awaited_.push_back(row); }
  int ReportsAwaited() const { return static_cast<int>(awaited_.size()); }
  // The answers taken since the last call, in the order they came.
  std::vector<CursorReport> TakeReports() { return std::exchange(reports_, {}); }

  // Bytes read from the terminal at time nowMs (milliseconds of waiting, as
  // WaitClock counts them); every key they complete is appended to keys.
  void Feed(std::string_view bytes, std::int64_t nowMs, std::vector<int>& keys);
  // No byte came: a pending Esc whose delay has passed is delivered as Esc.
  void Tick(std::int64_t nowMs, std::vector<int>& keys);
  // Milliseconds until Tick is due, or -1 when nothing is pending.
  int TimeoutMs(std::int64_t nowMs) const;

 private:
  enum class State { Ground, Esc, Csi, Ss3, LinuxFn, MouseOrKey, Mouse, String, StringEsc, Utf8 };
  void Byte(unsigned char c, std::vector<int>& keys);
  void Ground(unsigned char c, std::vector<int>& keys);
  void EscByte(unsigned char c, std::vector<int>& keys);
  void CsiByte(unsigned char c, std::vector<int>& keys);
  void Ss3Byte(unsigned char c, std::vector<int>& keys);
  void Utf8Byte(unsigned char c, std::vector<int>& keys);
  void FinishCsi(unsigned char final, std::vector<int>& keys);
  void FinishSs3(unsigned char final, std::vector<int>& keys);
  // Ends the pending sequence with the key code (0 for none); fkey is the
  // number of a function key, which an ESC before the sequence makes Alt.
  void Finish(int code, int fkey, std::vector<int>& keys);
  // Gives up the pending sequence and takes c afresh.
  void Abandon(unsigned char c, std::vector<int>& keys);
  void Expire(std::vector<int>& keys);
  int ByteKey(unsigned char c) const;
  int PlainKey(unsigned char c);
  int CharacterKey(int code, const KeyMods& mods) const;
  // A byte from 80h up that is no part of UTF-8.
  int LoneHighByte(unsigned char c) const;
  // The keys of CSI and SS3 sequences ending in a letter, and of ESC [ n ~.
  void LetterKey(unsigned char final, const KeyMods& mods, std::vector<int>& keys);
  void NumberedKey(int n, KeyMods mods, std::vector<int>& keys);
  KeyMods ConsoleModifiers() const;

  KeyDecoderOptions options_;
  State state_ = State::Ground;
  bool escPrefix_ = false;    // an ESC came before the pending sequence's own
  std::string seq_;           // parameter and intermediate bytes, or UTF-8 bytes
  bool overflow_ = false;     // seq_ is full: the sequence is dropped at its end
  bool stringBody_ = false;   // an OSC or DCS string has content
  unsigned char introducer_ = 0;
  int skip_ = 0;              // bytes of a mouse report still to come
  std::int64_t now_ = 0;
  std::int64_t lastByteMs_ = 0;
  bool afterCr_ = false;
  std::int64_t crMs_ = 0;
  std::vector<int> awaited_;  // the rows of the answers on their way
  std::vector<CursorReport> reports_;
  // Takes the pending CSI ... R as an awaited cursor report, if it is one.
  bool TakeReport();
};

}  // namespace nv
