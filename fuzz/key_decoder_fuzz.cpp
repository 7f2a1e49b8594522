// The key decoder on any bytes from a terminal, cut into reads at any points
// and arriving at any times: every key it delivers is a code the keyboard can
// deliver, it never delivers more keys than it was given bytes, and once the
// Esc delay has long passed nothing is left pending (a pending sequence that
// never times out would keep the keyboard's wait from ever blocking).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keys.h"

namespace {

// Ordinary keys are the character codes 1..255 (a NUL byte is never a key of
// its own); extended keys are the negated scan codes that keys.h names.
std::set<int> DeliverableKeys() {
  namespace k = nv::key;
  std::set<int> keys;
  for (int c = 1; c <= 255; ++c) keys.insert(c);
  for (int c : {k::ShiftTab, k::Home, k::Up, k::PgUp, k::Left, k::Right, k::End, k::Down, k::PgDn, k::Ins,
                k::Del, k::CtrlEnd, k::CtrlHome}) {
    keys.insert(c);
  }
  for (int n = 1; n <= 10; ++n) {
    for (int c : {k::F(n), k::ShiftF(n), k::CtrlF(n), k::AltF(n)}) keys.insert(c);
  }
  for (int n = 11; n <= 12; ++n) {
    for (int c : {k::EnhancedF(n), k::ShiftEnhancedF(n), k::CtrlEnhancedF(n), k::AltEnhancedF(n)}) keys.insert(c);
  }
  // Alt with a printable character, and with the keys the enhanced keyboard
  // gives Alt codes of their own; the code of a character CP437 lacks.
  for (int ch = 0x21; ch <= 0x7E; ++ch) {
    if (k::Alt(ch) != 0) keys.insert(k::Alt(ch));
  }
  for (int c : {k::AltEsc, k::AltBackspace, k::AltEnter, k::AltTab, k::Unmapped}) keys.insert(c);
  return keys;
}

void Broken(const char* what, long long detail) {
  std::fprintf(stderr, "broken property: %s (%lld)\n", what, detail);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::set<int> kDeliverable = DeliverableKeys();
  FuzzedDataProvider in(data, size);

  nv::KeyDecoderOptions options;
  options.eraseChar = in.ConsumeBool() ? 0x7F : 0x08;
  options.escDelayMs = in.ConsumeIntegralInRange<int>(0, 1000);
  if (in.ConsumeBool()) {
    const int modifiers = in.ConsumeIntegralInRange<int>(0, 15);
    options.consoleModifiers = [modifiers] { return modifiers; };
  }
  nv::KeyDecoder decoder(options);

  std::int64_t now = in.ConsumeIntegralInRange<std::int64_t>(0, std::int64_t{1} << 40);
  std::vector<int> keys;
  std::size_t bytesFed = 0;
  while (in.remaining_bytes() > 0) {
    now += in.ConsumeIntegralInRange<int>(0, 300);
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:  // the clock ticks while no byte comes
        decoder.Tick(now, keys);
        break;
      default: {  // one read of the terminal
        const std::string bytes = in.ConsumeRandomLengthString(64);
        bytesFed += bytes.size();
        decoder.Feed(bytes, now, keys);
        break;
      }
    }
    const int timeout = decoder.TimeoutMs(now);
    if (timeout < -1) Broken("TimeoutMs below -1", timeout);
  }

  now += 1000000;  // far behind any Esc delay
  decoder.Tick(now, keys);
  if (decoder.TimeoutMs(now) != -1) Broken("still pending long after the Esc delay", decoder.TimeoutMs(now));

  if (keys.size() > bytesFed) Broken("more keys than bytes", static_cast<long long>(keys.size()));
  for (int key : keys) {
    if (kDeliverable.count(key) == 0) Broken("a key code the keyboard cannot deliver", key);
  }
  return 0;
}
