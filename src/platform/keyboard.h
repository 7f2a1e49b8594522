// The keyboard: key codes (see keys.h), a blocking read, a non-blocking poll,
// and key trapping: while a trap is on, pressing its key runs the trap's
// handler instead of handing the key to the reader.
#pragma once

#include <array>
#include <functional>
#include <optional>

namespace nv {

class Keyboard {
 public:
  // Traps are named by a key number 1..kTrapKeys, each bound to one key code;
  // the first trap that is on for a code takes the key.
  static constexpr int kTrapKeys = 20;

  virtual ~Keyboard() = default;

  // Waits for a key (using no CPU while it waits) and returns its code.
  int ReadKey();
  // The next key if one is waiting, else nothing.
  std::optional<int> PollKey();

  // Binds a key number to a key code and a handler; trapping stays off until KeyOn.
  void DefineTrap(int keyNumber, int keyCode, std::function<void()> handler);
  void KeyOn(int keyNumber);
  void KeyOff(int keyNumber);
  bool IsTrapOn(int keyNumber) const;

 protected:
  // The backend's raw key source.
  virtual int NextKey() = 0;
  virtual std::optional<int> PollNextKey() = 0;

 private:
  // Runs the handler of a trap that is on for this code; true when one ran.
  bool RunTrap(int code);

  struct Trap {
    int code = 0;
    bool on = false;
    std::function<void()> handler;
  };
  std::array<Trap, kTrapKeys + 1> traps_{};
};

}  // namespace nv
