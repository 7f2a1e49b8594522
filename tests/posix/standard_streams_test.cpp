// Standard output's descriptor output keeps what is written until a flush, its
// end, or a few KiB waiting, and tells a failed write with the system's reason.
#include "posix/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/harness.h"

namespace nv {
namespace {

TEST(StandardStreamsTest, BufferedOutputWaitsForAFlushItsEndOrAFullBuffer) {
  test::ScratchDir dir;
  const int fd = ::open((dir.Path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(DescriptorOut::kBuffered - 1, 'x');
  {
    DescriptorOut out(fd, true);
    out << "value" << '\n';
    EXPECT_EQ(dir.Read("out"), "");
    out.Flush();
    EXPECT_EQ(dir.Read("out"), "value\n");
    out << block;
    EXPECT_EQ(dir.Read("out"), "value\n");
    out << "yz";
    EXPECT_EQ(dir.Read("out"), "value\n" + block + "yz");
    out << "last";
    EXPECT_FALSE(out.Failed());
  }
  EXPECT_EQ(dir.Read("out"), "value\n" + block + "yzlast");
  ::close(fd);
}

TEST(StandardStreamsTest, AFailedWriteGivesTheSystemsReason) {
  struct Case {
    const char* what;
    bool buffered;
    bool closed;  // the descriptor closed: EBADF; else /dev/full: ENOSPC
  };
  const Case cases[] = {
      {"a full disk, buffered", true, false},
      {"a full disk, at once", false, false},
      {"a closed descriptor", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    if (c.closed) ::close(fd);
    DescriptorOut out(fd, c.buffered);
    out << "value\n";
    EXPECT_EQ(out.Failed(), !c.buffered);
    out.Flush();
    EXPECT_TRUE(out.Failed());
    EXPECT_EQ(out.Error(), c.closed ? EBADF : ENOSPC);
    if (!c.closed) ::close(fd);
  }
}

}  // namespace
}  // namespace nv
