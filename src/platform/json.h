// A JSON text read into values (RFC 8259), for the files the program is
// given in the form it writes: objects keep their members in order, strings
// are UTF-8, numbers stay as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

struct JsonValue {
  enum class Kind { Null, False, True, Number, String, Array, Object };
  struct Member;
  Kind kind = Kind::Null;
  std::string text;               // String: its characters in UTF-8; Number: as written
  std::vector<JsonValue> items;   // Array
  std::vector<Member> members;    // Object, in order

  // The member of that name (the last one, should there be two); none when
  // there is none or this is no object.
  const JsonValue* Member(std::string_view name) const;
};

struct JsonValue::Member {
  std::string name;
  JsonValue value;
};

// The value of a whole JSON text; none, with error telling what is wrong and
// on which line, when it is no JSON. Nesting deeper than 64 is refused.
std::optional<JsonValue> ReadJson(std::string_view text, std::string& error);

}  // namespace nv
