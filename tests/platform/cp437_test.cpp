#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace nv {
namespace {

// Every byte's glyph is one complete UTF-8 character that leads back to the
// byte, so no two bytes look alike and none is drawn as more than one glyph.
TEST(Cp437Test, EveryByteRoundTripsThroughItsGlyph) {
  for (int c = 1; c < 256; ++c) {
    const std::string glyph = Cp437StringToUtf8(std::string(1, static_cast<char>(c)));
    char32_t cp = 0;
    ASSERT_EQ(DecodeUtf8(glyph, cp), static_cast<int>(glyph.size())) << "byte " << c;
    EXPECT_EQ(UnicodeToCp437(cp), c) << "byte " << c;
  }
  EXPECT_EQ(Cp437StringToUtf8(std::string(1, '\0')), " ");  // 00h shows as a blank
}

TEST(Cp437Test, UnicodeToCp437) {
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  EXPECT_EQ(UnicodeToCp437(U'A'), 'A');
  EXPECT_EQ(UnicodeToCp437(U'\u00e9'), 0x82);  // e acute
  EXPECT_EQ(UnicodeToCp437(U'\u263a'), 0x01);  // smiling face
  EXPECT_EQ(UnicodeToCp437(U'\u00a0'), 0xFF);
  EXPECT_EQ(UnicodeToCp437(U'\u20ac'), -1);    // euro sign
  EXPECT_EQ(UnicodeToCp437(0x1F600), -1);
}

TEST(Cp437Test, DecodeUtf8TellsCompleteShortAndInvalid) {
  struct Case {
    std::string bytes;
    int result;
    char32_t cp;
  };
  const Case table[] = {
      {"a", 1, U'a'},
      {"\xc3\xa9", 2, U'\u00e9'},
      {"\xe2\x94\x80", 3, U'\u2500'},
      {"\xf0\x9f\x98\x80", 4, 0x1F600},
      {"", 0, 0},
      {"\xc3", 0, 0},
      {"\xf0\x9f\x98", 0, 0},
      {"\x80", -1, 0},
      {"\xc1\xbf", -1, 0},      // overlong
      {"\xe0\x80", -1, 0},      // overlong
      {"\xed\xa0", -1, 0},      // surrogate
      {"\xf4\x90", -1, 0},      // beyond U+10FFFF
      {"\xf5", -1, 0},
      {"\xc3" "a", -1, 0},
  };
  for (const Case& c : table) {
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, cp), c.result) << testing::PrintToString(c.bytes);
    if (c.result > 0) {
      EXPECT_EQ(cp, c.cp);
    }
  }
}

}  // namespace
}  // namespace nv
