/*
 * Plays the person at a terminal: bytes written to the master arrive as keys at the slave, and
 * what the program writes to the slave is read from the master. ReadThrough and ReadWaiting share
 * output_, which holds bytes read but not yet handed to the test.
 */
#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace nv::test {

Pty::Pty() {
  // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal. The slave
  // can be opened only after grantpt and unlockpt.
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master_, 0);
  EXPECT_EQ(grantpt(master_), 0);
  EXPECT_EQ(unlockpt(master_), 0);
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  EXPECT_GE(slave_, 0);
  Resize(25, 80);
}

Pty::~Pty() {
  if (master_ >= 0) close(master_);
  close(slave_);
}

void Pty::Resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);
}

void Pty::HangUp() {
  close(master_);
  // Marks the master as closed, so that the destructor does not close the number again.
  master_ = -1;
}

termios Pty::Modes() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

void Pty::Type(const std::string& bytes) {
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Asks the slave how many bytes wait, about once a millisecond for up to 5000 tries.
  for (int i = 0; i < 5000; ++i) {
    int waiting = 0;
    ioctl(slave_, FIONREAD, &waiting);
    if (waiting >= static_cast<int>(bytes.size())) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FAIL() << "the typed bytes never arrived";
}

std::string Pty::ReadThrough(const std::string& marker) {
  for (;;) {
    const std::size_t at = output_.find(marker);
    if (at != std::string::npos) {
      // With "abcOKde" read and the marker "OK", this returns "abcOK" and keeps "de" for the next
      // call.
      std::string got = output_.substr(0, at + marker.size());
      output_.erase(0, at + marker.size());
      return got;
    }
    pollfd p{master_, POLLIN, 0};
    // The five seconds start anew with each wait, not once for the whole call.
    if (poll(&p, 1, 5000) <= 0) {
      ADD_FAILURE() << "no \"" << marker << "\" in the output";
      return output_;
    }
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return output_;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string Pty::ReadWaiting() {
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    // A timeout of 0 takes only what is already there.
    if (poll(&p, 1, 0) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  std::string got;
  got.swap(output_);
  return got;
}

}  // namespace nv::test
