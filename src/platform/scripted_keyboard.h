// The headless keyboard: keys come from a script. A script that runs out ends
// the run with KeyScriptExhausted instead of waiting for ever.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace nv {

class KeyScriptExhausted : public std::runtime_error {
 public:
  KeyScriptExhausted() : std::runtime_error("the key script ran out while the program waited for a key") {}
};

class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(std::vector<int> keys);

  void Add(int key);
  void Add(std::initializer_list<int> keys);
  void Add(const std::vector<int>& keys);
  // Adds the characters of text as ordinary keys.
  void Type(std::string_view text);

  std::size_t Remaining() const { return keys_.size(); }
  std::size_t Consumed() const { return consumed_; }

 protected:
  int NextKey() override;
  std::optional<int> PollNextKey() override;

 private:
  std::deque<int> keys_;
  std::size_t consumed_ = 0;
};

}  // namespace nv
