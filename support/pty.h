// A pseudo-terminal for tests of the terminal backend: the test types at the
// master side and reads what the program wrote; the program gets the slave.
#pragma once

#include <termios.h>

#include <string>

namespace nv::test {

class Pty {
 public:
  Pty();  // 80 x 25
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int Slave() const { return slave_; }
  int Master() const { return master_; }
  void Resize(int rows, int cols);
  void HangUp();
  termios Modes() const;

  // Keys typed at the terminal; returns once the program can read them all.
  void Type(const std::string& bytes);
  // What the program wrote, up to and including `marker` (which must come).
  std::string ReadThrough(const std::string& marker);
  // Everything written so far that has arrived.
  std::string ReadWaiting();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
};

}  // namespace nv::test
