#pragma once

#include <cstdlib>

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

}  // namespace nv::bench
