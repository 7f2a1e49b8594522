/*
 * Plays keys back in the order they were added, whether the program waits for one or polls.
 */
#include "platform/scripted_keyboard.h"

namespace nv {

ScriptedKeyboard::ScriptedKeyboard(std::vector<int> keys) : keys_(keys.begin(), keys.end()) {}

void ScriptedKeyboard::Add(int key) { keys_.push_back(key); }

void ScriptedKeyboard::Add(std::initializer_list<int> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void ScriptedKeyboard::Add(const std::vector<int>& keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void ScriptedKeyboard::Type(std::string_view text) {
  // Unsigned, so byte E9h becomes key 233, not -23.
  for (unsigned char c : text) keys_.push_back(c);
}

int ScriptedKeyboard::NextKey() {
  if (keys_.empty()) throw KeyScriptExhausted();
  const int key = keys_.front();
  keys_.pop_front();
  ++consumed_;
  return key;
}

std::optional<int> ScriptedKeyboard::PollNextKey() {
  // Polling an empty script does not throw; otherwise NextKey takes the key, so it counts as
  // consumed.
  if (keys_.empty()) return std::nullopt;
  return NextKey();
}

}  // namespace nv
