// Placeholder until the terminal backend lands.
#include "platform/terminal.h"

#include <stdexcept>

namespace nv {
namespace {
class NoKeyboard : public Keyboard {
 protected:
  int NextKey() override { throw std::runtime_error("no terminal backend yet"); }
  std::optional<int> PollNextKey() override { return std::nullopt; }
};
}  // namespace

struct Terminal::Impl {
  NoKeyboard keyboard;
};

Terminal::Terminal(TextScreen&, TerminalOptions) : impl_(std::make_unique<Impl>()) {}
Terminal::~Terminal() = default;
Keyboard& Terminal::GetKeyboard() { return impl_->keyboard; }
void Terminal::Restore() {}

}  // namespace nv
