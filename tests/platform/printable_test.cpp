/*
 * Checks that bytes from space to tilde pass through unchanged, that the other bytes tried here
 * become \x with two upper-case hex digits, and that text beyond a limit is cut and marked with
 * three dots.
 */
#include "platform/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace nv {
namespace {

TEST(PrintableTest, OnlyPrintableAsciiGoesThroughAsItIs) {
  struct Case {
    std::string in;
    std::size_t limit;
    std::string out;
  };
  // The limit counts input bytes, not output characters: four control bytes with a limit of 2 give
  // two escapes, eight characters long, and then the dots. Text exactly as long as the limit gets
  // no dots.
  const Case cases[] = {
      {"C:\\NORVA\\LOG", std::string::npos, "C:\\NORVA\\LOG"},
      {"", std::string::npos, ""},
      {" ~", std::string::npos, " ~"},
      {std::string("a\0b", 3), std::string::npos, "a\\x00b"},
      {"\x1B]0;title\x07\x1B[2J\x1B" "c", std::string::npos, "\\x1B]0;title\\x07\\x1B[2J\\x1Bc"},
      {"\t\r\n\x7F", std::string::npos, "\\x09\\x0D\\x0A\\x7F"},
      {"\x9B\xC3\xA9\xFF", std::string::npos, "\\x9B\\xC3\\xA9\\xFF"},
      {"abcdef", 3, "abc..."},
      {"abc", 3, "abc"},
      {"\x01\x02\x03\x04", 2, "\\x01\\x02..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Printable(c.in, c.limit), c.out) << c.in;
}

TEST(PrintableTest, AByteIsTwoUpperCaseHexDigits) {
  struct Case {
    unsigned char byte;
    const char* hex;
  };
  for (const Case& c : {Case{0x00, "00"}, Case{0x07, "07"}, Case{0x4F, "4F"}, Case{0xA0, "A0"}, Case{0xFF, "FF"}}) {
    EXPECT_EQ(HexByte(c.byte), c.hex);
  }
}

}  // namespace
}  // namespace nv
