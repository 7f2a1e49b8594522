#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace nv::bench {

// The environment a benchmark's child runs in, the same for every benchmark
// so that their figures compare: an xterm in a UTF-8 locale, outside tmux and
// GNU screen, with the default Esc delay.
inline void SetChildEnvironment() {
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("TMUX");
  unsetenv("STY");
  unsetenv("ESCDELAY");
}

// Answers the cursor position queries (CSI 6 n) in what a program writes, as
// a local xterm would, at once: it follows the cursor through cursor
// addressing (CUP), printed characters (a UTF-8 character one cell) and REP,
// which is all the program's questions to the terminal use; other sequences
// are taken to leave the cursor where it is.
class XtermAnswers {
 public:
  // The answers to the queries in bytes, to be typed back.
  std::string Feed(std::string_view bytes) {
    std::string answers;
    for (unsigned char b : bytes) {
      if (state_ == State::Csi) {
        if (b >= 0x20 && b <= 0x3F) {
          params_ += static_cast<char>(b);
          continue;
        }
        state_ = State::Ground;
        Sequence(static_cast<char>(b), answers);
        continue;
      }
      if (state_ == State::Esc) {
        state_ = b == '[' ? State::Csi : State::Ground;
        params_.clear();
        if (b == '(' || b == ')') state_ = State::Designate;
        continue;
      }
      if (state_ == State::Designate) {
        state_ = State::Ground;
        continue;
      }
      if (b == 0x1B) {
        state_ = State::Esc;
      } else if (b >= 0x20 && (b < 0x80 || b >= 0xC0)) {  // not a UTF-8 continuation byte
        if (col_ < 80) ++col_;
      }
    }
    return answers;
  }

 private:
  enum class State { Ground, Esc, Csi, Designate };
  int Param(std::size_t i, int fallback) const {
    std::size_t at = 0;
    for (std::size_t k = 0; k < i; ++k) {
      at = params_.find(';', at);
      if (at == std::string::npos) return fallback;
      ++at;
    }
    const int n = std::atoi(params_.c_str() + at);
    return n > 0 ? n : fallback;
  }
  void Sequence(char final, std::string& answers) {
    if (!params_.empty() && params_[0] == '?') return;
    if (final == 'H') {
      row_ = Param(0, 1);
      col_ = Param(1, 1);
    } else if (final == 'b') {
      col_ = std::min(80, col_ + Param(0, 1));
    } else if (final == 'n' && params_ == "6") {
      answers += "\x1b[" + std::to_string(row_) + ";" + std::to_string(col_) + "R";
    }
  }
  State state_ = State::Ground;
  std::string params_;
  int row_ = 1, col_ = 1;
};

}  // namespace nv::bench
