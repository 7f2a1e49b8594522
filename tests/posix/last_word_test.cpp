// Standard error that cannot take a message hands it to the terminal, whole,
// and everything after it too; one closed on purpose stays silent.
#include "posix/last_word.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace nv {
namespace {

TEST(LastWordTest, WhatStandardErrorCannotTakeGoesToTheTerminal) {
  struct Case {
    const char* what;
    int flags;           // how the stream's file is opened
    bool toTerminal;     // the messages end up on the terminal
  };
  const Case cases[] = {
      {"a file that takes it", O_WRONLY | O_CREAT, false},
      {"a full disk", -1, true},
      {"closed on purpose, held by a descriptor that takes nothing", O_RDONLY | O_CREAT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    dir.Write("terminal", "");
    const int fd = c.flags < 0 ? ::open("/dev/full", O_WRONLY) : ::open((dir.Path() / "err").c_str(), c.flags, 0600);
    ASSERT_GE(fd, 0);
    {
      LastWordBuffer err(fd, (dir.Path() / "terminal").string());
      err << "nvman: norva.ctl: could not be written" << " (File too large)\n";
      err << "nvman: and more\n";
      EXPECT_FALSE(err.Failed());
      EXPECT_EQ(err.ToTerminal(), c.toTerminal);
    }
    ::close(fd);
    const std::string said = "nvman: norva.ctl: could not be written (File too large)\nnvman: and more\n";
    EXPECT_EQ(dir.Read("terminal"), c.toTerminal ? said : "");
    if (c.flags == (O_WRONLY | O_CREAT)) {
      EXPECT_EQ(dir.Read("err"), said);
    }
  }
}

}  // namespace
}  // namespace nv
