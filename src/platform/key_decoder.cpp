#include "platform/key_decoder.h"

#include <algorithm>
#include <climits>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace nv {
namespace {

constexpr unsigned char kEsc = 0x1B;
// The longest parameter part of a sequence that is kept; a longer one is junk,
// read to its end and dropped.
constexpr std::size_t kMaxSequence = 32;
constexpr int kMaxParams = 4;

// The numeric parameters of a CSI or SS3 sequence: up to four fields split by
// ';', each a number (0 when empty) with sub-parameters after ':', of which
// the first is kept (the event type of a CSI u key).
struct Params {
  int count = 0;
  int value[kMaxParams] = {};
  int sub[kMaxParams] = {};
};

// False for a private form (a leading < = > ?, as in mouse reports and the
// answers to queries), an intermediate byte or too many fields.
bool ParseParams(std::string_view s, Params& p) {
  if (s.empty()) return true;
  p.count = 1;
  int colons = 0;
  for (unsigned char c : s) {
    if (c == ';') {
      if (++p.count > kMaxParams) return false;
      colons = 0;
    } else if (c == ':') {
      ++colons;
    } else if (c >= '0' && c <= '9') {
      if (colons > 1) continue;
      int& v = colons == 0 ? p.value[p.count - 1] : p.sub[p.count - 1];
      v = std::min(v * 10 + (c - '0'), 1000000);
    } else {
      return false;
    }
  }
  return true;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// xterm's modifier parameter: 1 plus a bit mask of Shift (1), Alt (2), Ctrl (4)
// and Meta (8, taken as Alt); higher bits (other keys, the lock keys) ignored.
KeyMods Modifiers(int param) {
  KeyMods m;
  if (param <= 1) return m;
  const int bits = param - 1;
  m.shift = bits & 1;
  m.alt = bits & (2 | 8);
  m.ctrl = bits & 4;
  return m;
}

KeyMods operator|(KeyMods a, const KeyMods& b) {
  a.shift |= b.shift, a.ctrl |= b.ctrl, a.alt |= b.alt;
  return a;
}

// Home and End have a Ctrl form only; the other movement and editing keys
// (arrows, PgUp, PgDn, Ins, Del) have no modified forms at all, so their
// modifiers are dropped: Ctrl-Up is Up.
int HomeKey(const KeyMods& m) { return m.ctrl ? key::CtrlHome : key::Home; }
int EndKey(const KeyMods& m) { return m.ctrl ? key::CtrlEnd : key::End; }

// Alt with a character or a control key: the DOS extended key of that key
// (keys.h). Alt with Space is Space, as the PC keyboard gives it; Alt with a
// character on no key of the PC keyboard is a key without a code.
int AltCharacter(int code) {
  switch (code) {
    case kEsc: return key::AltEsc;
    case '\r': return key::AltEnter;
    case '\t': return key::AltTab;
    case 0x08:
    case 0x7F: return key::AltBackspace;
    case ' ': return ' ';
    default: break;
  }
  const int k = code > ' ' && code < 0x7F ? key::Alt(code) : 0;
  return k != 0 ? k : key::Unmapped;
}

}  // namespace

// F1..F12 with their modifiers; on a function key Alt goes before Ctrl and
// Ctrl before Shift, as on the PC keyboard. 0 for keys beyond F12.
int FunctionKey(int n, const KeyMods& m) {
  if (n == 11 || n == 12) {
    if (m.alt) return key::AltEnhancedF(n);
    if (m.ctrl) return key::CtrlEnhancedF(n);
    if (m.shift) return key::ShiftEnhancedF(n);
    return key::EnhancedF(n);
  }
  if (n < 1 || n > 10) return 0;
  if (m.alt) return key::AltF(n);
  if (m.ctrl) return key::CtrlF(n);
  if (m.shift) return key::ShiftF(n);
  return key::F(n);
}

void WaitClock::Begin(std::int64_t nowMs) {
  if (waiting_) return;
  waiting_ = true;
  since_ = nowMs;
}

void WaitClock::End(std::int64_t nowMs) {
  if (!waiting_) return;
  waiting_ = false;
  if (nowMs > since_) waited_ += nowMs - since_;
}

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(std::move(options)) {
  options_.escDelayMs = std::max(options_.escDelayMs, 0);
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs, std::vector<int>& keys) {
  Tick(nowMs, keys);  // a sequence whose time ran out ends before new bytes
  if (bytes.empty()) return;
  now_ = nowMs;
  for (unsigned char c : bytes) Byte(c, keys);
  lastByteMs_ = nowMs;
}

void KeyDecoder::Tick(std::int64_t nowMs, std::vector<int>& keys) {
  if (state_ != State::Ground && nowMs - lastByteMs_ >= options_.escDelayMs) Expire(keys);
}

int KeyDecoder::TimeoutMs(std::int64_t nowMs) const {
  if (state_ == State::Ground) return -1;
  const std::int64_t left = lastByteMs_ + options_.escDelayMs - nowMs;
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, INT_MAX));
}

void KeyDecoder::Byte(unsigned char c, std::vector<int>& keys) {
  if (state_ == State::Ground && c == '\n' && afterCr_ && now_ - crMs_ <= options_.escDelayMs) {
    afterCr_ = false;  // CR LF: one Enter (LF alone is Ctrl-Enter)
    return;
  }
  afterCr_ = false;
  switch (state_) {
    case State::Ground:
      Ground(c, keys);
      break;
    case State::Esc:
      EscByte(c, keys);
      break;
    case State::Csi:
      CsiByte(c, keys);
      break;
    case State::Ss3:
      Ss3Byte(c, keys);
      break;
    case State::LinuxFn:  // ESC [ [ A .. E: F1..F5 of the Linux console
      if (c >= 'A' && c <= 'E') {
        const int n = c - 'A' + 1;
        Finish(FunctionKey(n, ConsoleModifiers()), n, keys);
      } else if (c >= 0x20 && c <= 0x7E) {
        Finish(0, 0, keys);
      } else {
        Abandon(c, keys);
      }
      break;
    case State::MouseOrKey:
      // After ESC [ M three bytes from 20h up are an X10 mouse report; a
      // control byte, or silence, makes it st's Ctrl-Delete (sent while the
      // keypad is in numeric mode), which is Delete here.
      if (c >= 0x20) {
        state_ = State::Mouse;
        skip_ = 2;
      } else {
        Finish(key::Del, 0, keys);
        Ground(c, keys);
      }
      break;
    case State::Mouse:  // the rest of the three bytes after ESC [ M, any values
      if (--skip_ == 0) Finish(0, 0, keys);
      break;
    case State::String:  // OSC, DCS, APC, PM, SOS: up to BEL or ESC backslash
      if (c == 0x07) {
        Finish(0, 0, keys);
      } else if (c == kEsc) {
        state_ = State::StringEsc;
      } else {
        stringBody_ = true;
      }
      break;
    case State::StringEsc:
      if (c == '\\') {
        Finish(0, 0, keys);
      } else {  // an ESC that ends the string starts a new sequence
        Finish(stringBody_ ? 0 : AltCharacter(introducer_), 0, keys);
        state_ = State::Esc;
        EscByte(c, keys);
      }
      break;
    case State::Utf8:
      Utf8Byte(c, keys);
      break;
  }
}

void KeyDecoder::Ground(unsigned char c, std::vector<int>& keys) {
  if (c == kEsc) {
    state_ = State::Esc;
    escPrefix_ = false;
    return;
  }
  // A byte from 80h up is a character in UTF-8, or else a CP437 character or
  // the 8-bit meta form of Alt; never an 8-bit control (9Bh is no CSI here).
  if (c >= 0x80) {
    char32_t cp;
    seq_.assign(1, static_cast<char>(c));
    if (DecodeUtf8(seq_, cp) == 0) {
      state_ = State::Utf8;
    } else {
      keys.push_back(LoneHighByte(c));  // no start of UTF-8
    }
    return;
  }
  if (const int k = PlainKey(c)) keys.push_back(k);
}

void KeyDecoder::EscByte(unsigned char c, std::vector<int>& keys) {
  if (c == kEsc) {
    // ESC ESC waits for a sequence that the first ESC would make Alt; a third
    // ESC makes the first one an Esc key for certain.
    if (escPrefix_) keys.push_back(key::Esc);
    escPrefix_ = true;
    return;
  }
  seq_.clear();
  overflow_ = false;
  stringBody_ = false;
  introducer_ = c;
  switch (c) {
    case '[':
      state_ = State::Csi;
      return;
    case 'O':
      state_ = State::Ss3;
      return;
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      state_ = State::String;
      return;
    default:
      // ESC before a character or a control key: Alt with it (ESC x is Alt-X,
      // ESC CR Alt-Enter). Before a byte from 80h up: the Esc key, then that
      // character.
      if (c < 0x80) {
        if (c == '\r') {  // a CR LF of telnet's stays one key
          afterCr_ = true;
          crMs_ = now_;
        }
        return Finish(AltCharacter(c), 0, keys);
      }
      Finish(key::Esc, 0, keys);
      Ground(c, keys);
  }
}

void KeyDecoder::CsiByte(unsigned char c, std::vector<int>& keys) {
  if (c == '[' && seq_.empty() && !overflow_) {
    state_ = State::LinuxFn;
  } else if (c >= 0x20 && c <= 0x3F) {
    // rxvt ends Shift-Home and its kin with $ (ESC [ 7 $), which is an
    // intermediate byte by the grammar: after bare digits it ends the key.
    if (c == '$' && AllDigits(seq_)) {
      FinishCsi(c, keys);
    } else if (seq_.size() < kMaxSequence) {
      seq_ += static_cast<char>(c);
    } else {
      overflow_ = true;
    }
  } else if (c >= 0x40 && c <= 0x7E) {
    if (c == 'M' && seq_.empty() && !overflow_) {
      state_ = State::MouseOrKey;
    } else {
      FinishCsi(c, keys);
    }
  } else {
    Abandon(c, keys);
  }
}

void KeyDecoder::Ss3Byte(unsigned char c, std::vector<int>& keys) {
  if (c >= 0x30 && c <= 0x3F) {  // a modifier, as in ESC O 5 P
    if (seq_.size() < kMaxSequence) {
      seq_ += static_cast<char>(c);
    } else {
      overflow_ = true;
    }
  } else if (c >= 0x40 && c <= 0x7E) {
    FinishSs3(c, keys);
  } else {
    Abandon(c, keys);
  }
}

void KeyDecoder::Utf8Byte(unsigned char c, std::vector<int>& keys) {
  seq_ += static_cast<char>(c);
  char32_t cp;
  const int length = DecodeUtf8(seq_, cp);
  if (length == 0) return;
  state_ = State::Ground;
  if (length > 0) {
    // The glyphs CP437 shows for control codes (a smiling face for 01h) are
    // not typed as control codes: those would be keys of another meaning.
    const int code = UnicodeToCp437(cp);
    keys.push_back(code >= 0x80 ? code : key::Unmapped);
    return;
  }
  // Broken UTF-8: the bytes before c are lone bytes; c is taken afresh.
  seq_.pop_back();
  for (unsigned char b : seq_) keys.push_back(LoneHighByte(b));
  Ground(c, keys);
}

bool KeyDecoder::TakeReport() {
  if (awaited_.empty() || overflow_) return false;
  std::string_view s = seq_;
  const bool dec = !s.empty() && s.front() == '?';
  if (dec) s.remove_prefix(1);
  int fields[3] = {};
  int count = 0;
  std::size_t digits = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (count == 0) count = 1;
      fields[count - 1] = std::min(fields[count - 1] * 10 + (c - '0'), 100000);
      ++digits;
    } else if (c == ';' && digits > 0 && count < 3) {
      ++count;
      digits = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || (count != 2 && !(dec && count == 3))) return false;
  const auto row = std::find(awaited_.begin(), awaited_.end(), fields[0]);
  if (row == awaited_.end()) return false;
  awaited_.erase(row);
  reports_.push_back({fields[0], fields[1]});
  return true;
}

void KeyDecoder::FinishCsi(unsigned char final, std::vector<int>& keys) {
  if (final == 'R' && TakeReport()) return Finish(0, 0, keys);
  Params p;
  if (overflow_ || !ParseParams(seq_, p)) return Finish(0, 0, keys);
  if (p.count > 1 && p.sub[1] == 3) return Finish(0, 0, keys);  // a key release
  const int first = p.value[0];
  switch (final) {
    case 'P': case 'Q': case 'R': case 'S':
      // F1..F4 come with parameters (CSI 1;2P). Without, no terminal sends
      // them for a function key: CSI P is st's Delete (keypad in numeric mode).
      if (p.count == 0) return Finish(final == 'P' ? key::Del : 0, 0, keys);
      [[fallthrough]];
    case 'A': case 'B': case 'C': case 'D':
    case 'H': case 'F':
      // xterm: CSI 1;5H; older forms put the modifier first: CSI 5H. Without
      // parameters the Linux console's kernel may know the modifiers. Two
      // parameters with a first one above 1 are no key (CSI 12;40R is the
      // answer to a cursor position query).
      if (p.count > 2 || (p.count == 2 && first > 1)) return Finish(0, 0, keys);
      return LetterKey(final, p.count == 0 ? ConsoleModifiers() : Modifiers(p.value[p.count - 1]), keys);
    case 'Z':  // Shift-Tab, whatever else is held
      return Finish(key::ShiftTab, 0, keys);
    // st's forms with the keypad in numeric mode: CSI 4h Insert, CSI 4l
    // Shift-Insert, CSI L Ctrl-Insert, CSI J Ctrl-End, CSI K Shift-End, CSI 2K
    // Shift-Delete, CSI 2J Shift-Home (Shift has no code here).
    case 'h': case 'l':
      return Finish(p.count == 1 && first == 4 ? key::Ins : 0, 0, keys);
    case 'L':
      return Finish(p.count == 0 ? key::Ins : 0, 0, keys);
    case 'J':
      if (p.count == 0) return Finish(key::CtrlEnd, 0, keys);
      return Finish(p.count == 1 && first == 2 ? key::Home : 0, 0, keys);
    case 'K':
      if (p.count == 0) return Finish(key::End, 0, keys);
      return Finish(p.count == 1 && first == 2 ? key::Del : 0, 0, keys);
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift with an arrow
      if (p.count != 0) return Finish(0, 0, keys);
      return LetterKey(static_cast<unsigned char>(final - 'a' + 'A'), KeyMods{}, keys);
    case 'u':  // CSI key;modifiers u (fixterms, kitty, tmux)
      if (p.count == 0 || p.count > 3) return Finish(0, 0, keys);
      return Finish(CharacterKey(first, Modifiers(p.count > 1 ? p.value[1] : 1)), 0, keys);
    case '~': case '^': case '$': case '@': {
      if (final == '~' && first == 27 && p.count == 3)  // xterm's modifyOtherKeys
        return Finish(CharacterKey(p.value[2], Modifiers(p.value[1])), 0, keys);
      if (p.count == 0 || p.count > 2) return Finish(0, 0, keys);
      // rxvt's suffixes: $ Shift, ^ Ctrl, @ Ctrl and Shift.
      KeyMods m = p.count == 2 ? Modifiers(p.value[1]) : KeyMods{};
      m.shift |= final == '$' || final == '@';
      m.ctrl |= final == '^' || final == '@';
      if (final == '~' && p.count == 1) m = m | ConsoleModifiers();
      return NumberedKey(first, m, keys);
    }
    default:  // focus events and anything else
      return Finish(0, 0, keys);
  }
}

void KeyDecoder::FinishSs3(unsigned char final, std::vector<int>& keys) {
  Params p;
  if (overflow_ || !ParseParams(seq_, p) || p.count > 2) return Finish(0, 0, keys);
  const KeyMods m = p.count == 0 ? ConsoleModifiers() : Modifiers(p.value[p.count - 1]);
  switch (final) {
    case 'A': case 'B': case 'C': case 'D':
    case 'H': case 'F':
    case 'P': case 'Q': case 'R': case 'S':
      return LetterKey(final, m, keys);
    // PuTTY's VT100+ F5..F10 (ESC O X is also the keypad = of DEC and Mac
    // keypads, which PC keyboards lack).
    case 'T': case 'U': case 'V': case 'W': case 'X': case 'Y':
      return Finish(FunctionKey(final - 'T' + 5, m), final - 'T' + 5, keys);
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Ctrl with an arrow
      return LetterKey(static_cast<unsigned char>(final - 'a' + 'A'), KeyMods{}, keys);
    case 'M':  // keypad Enter
      return Finish(CharacterKey('\r', m), 0, keys);
    case 'I':  // keypad Tab
      return Finish(CharacterKey('\t', m), 0, keys);
    default:
      if (final >= 'j' && final <= 'y')  // the keypad's characters in application mode
        return Finish("*+,-./0123456789"[final - 'j'], 0, keys);
      return Finish(0, 0, keys);  // keypad 5 (E) and the rest
  }
}

void KeyDecoder::LetterKey(unsigned char final, const KeyMods& m, std::vector<int>& keys) {
  switch (final) {
    case 'A': return Finish(key::Up, 0, keys);
    case 'B': return Finish(key::Down, 0, keys);
    case 'C': return Finish(key::Right, 0, keys);
    case 'D': return Finish(key::Left, 0, keys);
    case 'H': return Finish(HomeKey(m), 0, keys);
    case 'F': return Finish(EndKey(m), 0, keys);
    default: {  // P Q R S
      const int n = final - 'P' + 1;
      return Finish(FunctionKey(n, m), n, keys);
    }
  }
}

void KeyDecoder::NumberedKey(int n, KeyMods m, std::vector<int>& keys) {
  // 23~ and 24~ are F11 and F12 in every terminal. F13..F20 of the VT220
  // numbering (25~ .. 34~) are Shift-F3..F10: rxvt, PuTTY and the Linux
  // console send them for Shift with F3..F10. Those terminals send F11's and
  // F12's bytes for Shift-F1 and Shift-F2 too, which only the Linux console's
  // kernel can tell apart (Shift held).
  int f = 0;
  if (n >= 11 && n <= 15) f = n - 10;
  if (n >= 17 && n <= 21) f = n - 11;
  if (n == 23 || n == 24) f = ConsoleModifiers().shift ? n - 22 : n - 12;
  if (n == 25 || n == 26) f = n - 22;
  if (n == 28 || n == 29) f = n - 23;
  if (n >= 31 && n <= 34) f = n - 24;
  if (n >= 25) m.shift = true;
  if (f != 0) return Finish(FunctionKey(f, m), f, keys);
  switch (n) {
    case 1: case 7: return Finish(HomeKey(m), 0, keys);  // 1 in VT220 style, 7 in rxvt
    case 4: case 8: return Finish(EndKey(m), 0, keys);
    case 2: return Finish(key::Ins, 0, keys);
    case 3: return Finish(key::Del, 0, keys);
    case 5: return Finish(key::PgUp, 0, keys);
    case 6: return Finish(key::PgDn, 0, keys);
    default: return Finish(0, 0, keys);  // paste markers 200~ 201~ and others
  }
}

int KeyDecoder::ByteKey(unsigned char c) const {
  if (c == 0) return 0;  // NUL: Ctrl-Space, or the filler of telnet's CR NUL
  if (c == 0x08 || c == 0x7F) {
    // An erase character other than 08h and 7Fh (or none) is taken as 7Fh,
    // which nearly every terminal sends for Backspace.
    const unsigned char erase = options_.eraseChar == 0x08 ? 0x08 : 0x7F;
    return c == erase ? key::Backspace : key::CtrlBackspace;
  }
  return c;
}

int KeyDecoder::PlainKey(unsigned char c) {
  // The Linux console sends the same bytes for Enter and Ctrl-Enter, Tab and
  // Shift-Tab, Backspace and (on some keymaps) Ctrl-Backspace.
  if (c == '\r') {
    afterCr_ = true;
    crMs_ = now_;
    return ConsoleModifiers().ctrl ? key::CtrlEnter : key::Enter;
  }
  if (c == '\n' && options_.lineFeedIsEnter) return key::Enter;
  const int k = ByteKey(c);
  if (k == key::Tab && ConsoleModifiers().shift) return key::ShiftTab;
  if (k == key::Backspace && ConsoleModifiers().ctrl) return key::CtrlBackspace;
  return k;
}

int KeyDecoder::CharacterKey(int code, const KeyMods& m) const {
  if (code >= 0xE000 && code <= 0xF8FF) return 0;  // private use: keypad and media keys
  if (m.alt && !m.ctrl) return AltCharacter(code);
  switch (code) {
    case '\r': return m.ctrl ? key::CtrlEnter : key::Enter;
    case '\t': return m.shift ? key::ShiftTab : key::Tab;
    case kEsc: return key::Esc;
    case 0x08:
    case 0x7F: return m.ctrl ? key::CtrlBackspace : key::Backspace;
    default: break;
  }
  if (code < 0x20) return ByteKey(static_cast<unsigned char>(code));
  if (m.alt) return 0;  // Ctrl and Alt with a character have no code
  if (code < 0x7F) {
    if (m.ctrl) {
      // Ctrl with a letter or one of @ [ \ ] ^ _ is its control code, taken
      // as if the terminal had sent that byte; Ctrl with others has no code.
      const int upper = code >= 'a' && code <= 'z' ? code - 0x20 : code;
      return upper >= '@' && upper <= '_' ? ByteKey(static_cast<unsigned char>(upper - '@')) : 0;
    }
    return m.shift && code >= 'a' && code <= 'z' ? code - 0x20 : code;
  }
  if (m.ctrl) return 0;
  const int cp437 = UnicodeToCp437(static_cast<char32_t>(code));
  return cp437 >= 0x80 ? cp437 : key::Unmapped;
}

int KeyDecoder::LoneHighByte(unsigned char c) const {
  if (options_.cp437Terminal) return c;
  return CharacterKey(c & 0x7F, KeyMods{false, false, true});
}

// The kernel's shift state (KG_SHIFT, KG_CTRL, KG_ALT, and the left and right
// Shift and Ctrl of keymaps that tell them apart; AltGr is no modifier here).
KeyMods KeyDecoder::ConsoleModifiers() const {
  KeyMods m;
  if (!options_.consoleModifiers) return m;
  const int state = options_.consoleModifiers();
  if (state < 0) return m;
  m.shift = state & (0x01 | 0x10 | 0x20);
  m.ctrl = state & (0x04 | 0x40 | 0x80);
  m.alt = state & 0x08;
  return m;
}

void KeyDecoder::Finish(int code, int fkey, std::vector<int>& keys) {
  const bool prefix = escPrefix_;
  state_ = State::Ground;
  escPrefix_ = false;
  seq_.clear();
  overflow_ = false;
  if (prefix && fkey > 0) {
    keys.push_back(fkey <= 10 ? key::AltF(fkey) : key::AltEnhancedF(fkey));
    return;
  }
  if (prefix) keys.push_back(key::Esc);
  if (code != 0) keys.push_back(code);
}

void KeyDecoder::Abandon(unsigned char c, std::vector<int>& keys) {
  // ESC [ or ESC O and then a control byte: Alt with [ or O, then that key.
  const bool alt = (state_ == State::Csi || state_ == State::Ss3) && seq_.empty() && !overflow_;
  Finish(alt ? AltCharacter(introducer_) : 0, 0, keys);
  Ground(c, keys);
}

void KeyDecoder::Expire(std::vector<int>& keys) {
  switch (state_) {
    case State::Ground:
      return;
    case State::Esc:
      return Finish(key::Esc, 0, keys);
    case State::Csi:
    case State::Ss3:
    case State::String:
      // ESC [ or ESC O and nothing more: Alt with that character.
      if (seq_.empty() && !overflow_ && !stringBody_) return Finish(AltCharacter(introducer_), 0, keys);
      return Finish(0, 0, keys);
    case State::StringEsc:
      // ESC ] (or P, X, ^, _), ESC and nothing more: Alt with that character,
      // then the Esc key.
      if (stringBody_) return Finish(0, 0, keys);
      Finish(AltCharacter(introducer_), 0, keys);
      keys.push_back(key::Esc);
      return;
    case State::MouseOrKey:
      return Finish(key::Del, 0, keys);
    case State::Utf8: {
      const std::string bytes = seq_;
      Finish(0, 0, keys);
      for (unsigned char b : bytes) keys.push_back(LoneHighByte(b));
      return;
    }
    default:
      return Finish(0, 0, keys);
  }
}

}  // namespace nv
