// Text and numbers reach the output as their bytes, numbers in decimal
// whatever their type; an output whose write failed takes nothing more and
// keeps the reason.
#include "platform/text_out.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace nv {
namespace {

TEST(TextOutTest, WritesTextAndNumbersAsTheirBytes) {
  const std::string owned = "owned";
  TextCollector out;
  out << "nvman: " << std::string_view("view\0byte", 9) << owned << ' ' << '\n';
  out << 0 << ' ' << -42 << ' ' << 65535u << ' ' << std::numeric_limits<std::int64_t>::min() << ' '
      << std::numeric_limits<std::uint64_t>::max() << ' ' << static_cast<short>(-7) << ' ' << std::size_t{4096};
  EXPECT_EQ(out.Text(), std::string("nvman: view\0byteowned \n", 23) +
                            "0 -42 65535 -9223372036854775808 18446744073709551615 -7 4096");
  EXPECT_FALSE(out.Failed());
  out.Flush();
  EXPECT_FALSE(out.Failed());
}

// An output that fails at its third write, or at a flush, as a full disk would.
class FailingOut final : public TextOut {
 public:
  explicit FailingOut(bool atFlush) : atFlush_(atFlush) {}
  std::string written;
  int writes = 0;

 protected:
  void Write(std::string_view text) override {
    if (!atFlush_ && ++writes == 3) {
      Fail(ENOSPC);
      return;
    }
    written += text;
  }
  void FlushWaiting() override {
    if (atFlush_) Fail(EFBIG);
  }

 private:
  bool atFlush_;
};

TEST(TextOutTest, AFailedWriteStopsTheOutputAndKeepsItsReason) {
  struct Case {
    const char* what;
    bool atFlush;
    std::string written;  // what reached the output
    int error;
  };
  const Case cases[] = {
      {"a write fails", false, "ab", ENOSPC},
      {"a flush fails", true, "abcd", EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FailingOut out(c.atFlush);
    out << "a" << "b" << "c" << "d";
    out.Flush();
    out << "after" << 1;
    out.Flush();
    EXPECT_TRUE(out.Failed());
    EXPECT_EQ(out.Error(), c.error);
    EXPECT_EQ(out.written, c.written);
  }
}

}  // namespace
}  // namespace nv
