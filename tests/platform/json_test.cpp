/*
 * Checks ReadJson on texts it must accept and texts it must refuse with an exact message and line
 * number. Shape flattens a parsed value into one string, so that a single table can hold both
 * outcomes; the last test covers the lookup of members.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

#include <string>

namespace nv {
namespace {

// A value read back in one comparable line.
std::string Shape(const JsonValue& v) {
  switch (v.kind) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::False: return "false";
    case JsonValue::Kind::True: return "true";
    // The number's text is kept as written, so -0.5e+3 is not turned into -500. The mark tells the
    // number 1, "#1", from the string '1'.
    case JsonValue::Kind::Number: return "#" + v.text;
    case JsonValue::Kind::String: return "'" + v.text + "'";
    case JsonValue::Kind::Array: {
      std::string out = "[";
      for (const JsonValue& item : v.items) {
        // The opening bracket is already in, so a length above 1 means that an item came before
        // and a space is due.
        if (out.size() > 1) out += ' ';
        out += Shape(item);
      }
      return out + "]";
    }
    case JsonValue::Kind::Object: {
      std::string out = "{";
      // Members come in the order of the text, repeated names included.
      for (const auto& [name, value] : v.members) {
        if (out.size() > 1) out += ' ';
        out += name + "=" + Shape(value);
      }
      return out + "}";
    }
  }
  // Reached only if kind holds none of the values above.
  return "?";
}

TEST(JsonTest, ReadsWhatAJsonWriterWritesAndRefusesTheRest) {
  struct Case {
    std::string text;
    const char* shape;  // or, starting with "!", the error
  };
  // Depth is pinned on both sides of its limit: 64 nested arrays are read, 65 refused. "01" fails
  // as a finished 0 with more after it.
  const Case cases[] = {
      {"null", "null"},
      {" [true, false, null] ", "[true false null]"},
      {"{\"a\": 1, \"b\": [-0.5e+3, \"x\"]}", "{a=#1 b=[#-0.5e+3 'x']}"},
      {"{}", "{}"},
      {"\"\\\" \\\\ \\/ \\n\\u00e9\\u2190\\ud83d\\ude00\"", "'\" \\ / \n\xC3\xA9\xE2\x86\x90\xF0\x9F\x98\x80'"},
      {"\"caf\xC3\xA9\"", "'caf\xC3\xA9'"},
      {"{\"a\": 1, \"a\": 2}", "{a=#1 a=#2}"},
      {"", "!the text ends where a value should be (line 1)"},
      {"[1,\n2", "!an array without ',' or ']' after an item (line 2)"},
      {"[1] 2", "!more follows the value (line 1)"},
      {"{\"a\" 1}", "!an object member without ':' after its name (line 1)"},
      {"{a: 1}", "!an object member without a name in quotes (line 1)"},
      {"\"a\x01\"", "!a control character inside a string (line 1)"},
      {"\"\xC3\"", "!a string that is no UTF-8 (line 1)"},
      {"\"\\ud800\"", "!a high surrogate without its low one (line 1)"},
      {"\"\\x41\"", "!an unknown escape in a string (line 1)"},
      {"\"\\u12\"", "!a \\u escape without four hex digits (line 1)"},
      {"01", "!more follows the value (line 1)"},
      {"-", "!no JSON value at '-' (line 1)"},
      {"nul", "!no JSON value at 'nul' (line 1)"},
      {std::string(65, '[') + std::string(65, ']'), "!nested too deep (line 1)"},
      {std::string(64, '[') + std::string(64, ']'), "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<JsonValue> v = ReadJson(c.text, error);
    // No shape starts with "!", so an error can never match an expected value, nor a value an
    // expected error.
    EXPECT_EQ(v ? Shape(*v) : "!" + error, c.shape) << c.text;
  }
}

TEST(JsonTest, AMemberIsFoundByItsNameTheLastOneCounting) {
  std::string error;
  const std::optional<JsonValue> v = ReadJson("{\"a\": 1, \"b\": 2, \"a\": 3}", error);
  ASSERT_TRUE(v) << error;
  // Stops here on a null pointer, which the next line would follow.
  ASSERT_NE(v->Member("a"), nullptr);
  EXPECT_EQ(v->Member("a")->text, "3");
  EXPECT_EQ(v->Member("c"), nullptr);
  // Looking for a member in a number gives null, as a missing name does.
  EXPECT_EQ(v->Member("a")->Member("a"), nullptr);
}

}  // namespace
}  // namespace nv
