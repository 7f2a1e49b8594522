// Placeholder until the full decoder lands: printable bytes, Enter, Esc and
// the plain CSI arrows.
#include "platform/key_decoder.h"

#include "platform/keys.h"

namespace nv {

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(std::move(options)) {}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs, std::vector<int>& keys) {
  for (unsigned char c : bytes) {
    if (pending_.empty() && c != 0x1B) {
      keys.push_back(c == options_.eraseChar ? key::Backspace : c);
      continue;
    }
    if (pending_.empty()) pendingSince_ = nowMs;
    pending_ += static_cast<char>(c);
    if (pending_.size() >= 3 && pending_[1] == '[') {
      switch (pending_[2]) {
        case 'A': keys.push_back(key::Up); break;
        case 'B': keys.push_back(key::Down); break;
        case 'C': keys.push_back(key::Right); break;
        case 'D': keys.push_back(key::Left); break;
        default: break;
      }
      pending_.clear();
    } else if (pending_.size() == 2 && pending_[1] != '[') {
      pending_.clear();
    }
  }
}

void KeyDecoder::Tick(std::int64_t nowMs, std::vector<int>& keys) {
  if (pending_ == "\x1b" && nowMs - pendingSince_ >= options_.escDelayMs) {
    keys.push_back(key::Esc);
    pending_.clear();
  }
}

int KeyDecoder::TimeoutMs(std::int64_t nowMs) const {
  if (pending_.empty()) return -1;
  const std::int64_t left = pendingSince_ + options_.escDelayMs - nowMs;
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace nv
