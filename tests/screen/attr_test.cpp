#include "screen/attr.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

TEST(MakeAttrTest, ComposesForegroundAndBackground) {
  EXPECT_EQ(MakeAttr(15, 0), 15);
  EXPECT_EQ(MakeAttr(15, 4), 79);
  EXPECT_EQ(MakeAttr(4, 0), 4);
  EXPECT_EQ(MakeAttr(7, 0), 7);
  EXPECT_EQ(MakeAttr(1, 15), 241);
  EXPECT_EQ(MakeAttr(16, 0), 16);  // the foreground is not masked
  EXPECT_EQ(MakeAttr(0, 20), 64);  // the background is
}

}  // namespace
}  // namespace nv
