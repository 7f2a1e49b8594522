/*
 * Turns a JSON text into a tree of JsonValue by recursive descent, in one pass and without
 * backtracking over more than a number's sign. The single cursor at_ is shared by every parsing
 * step: each one starts where the previous stopped and leaves it just past what it took. A step
 * that fails returns false, its callers return at once, and the cursor stays near the trouble so
 * that the line can be counted from it. Only a text used up to its end gives a value; a half-built
 * tree is dropped.
 */
#include "platform/json.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/cp437.h"
#include "platform/printable.h"

namespace nv {
namespace {

// Bounds the recursion, and so the stack a hostile or broken text can use. The outermost value has
// depth 0, so 64 brackets inside one another are read and the 65th is refused.
constexpr int kDeepest = 64;

// Holds only a view of the text, which must outlive the reader; good for one call of Whole, as the
// cursor is not set back.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Leaves error untouched on success. Blanks may follow the value, but anything else makes the
  // whole text fail, as the 2 in "1 2".
  std::optional<JsonValue> Whole(std::string& error) {
    JsonValue value;
    if (Value(value, 0)) {
      SkipBlanks();
      if (at_ == text_.size()) return value;
      Fail("more follows the value");
    }
    error = why_ + " (line " + std::to_string(Line()) + ")";
    return std::nullopt;
  }

 private:
  // Keeps the first reason given, and returns false so that a caller can fail in one statement.
  bool Fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
    return false;
  }
  // Counted only when an error is reported, so parsing itself keeps no line number: with two line
  // feeds before the cursor the answer is 3.
  std::size_t Line() const {
    std::size_t line = 1;
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n' ? 1 : 0;
    return line;
  }
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  // Does not look at what follows the word: "nullx" passes here, and the x is refused by whoever
  // reads on.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return Fail("no JSON value at " + Shown());
    at_ += word.size();
    return true;
  }
  std::string Shown() const {
    std::string out(1, '\'');
    out += Printable(text_.substr(at_, 10));
    return out + "'";
  }

  // The first character alone decides the kind. Expects v to be freshly made, since strings, items
  // and members are appended to it.
  bool Value(JsonValue& v, int depth) {
    SkipBlanks();
    if (at_ >= text_.size()) return Fail("the text ends where a value should be");
    switch (text_[at_]) {
      case 'n': v.kind = JsonValue::Kind::Null; return Word("null");
      case 't': v.kind = JsonValue::Kind::True; return Word("true");
      case 'f': v.kind = JsonValue::Kind::False; return Word("false");
      case '"': v.kind = JsonValue::Kind::String; return String(v.text);
      case '[': return depth < kDeepest ? Array(v, depth) : Fail("nested too deep");
      case '{': return depth < kDeepest ? Object(v, depth) : Fail("nested too deep");
      default: return Number(v);
    }
  }

  bool Number(JsonValue& v) {
    const std::size_t start = at_;
    auto digits = [this] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    // A leading zero stands alone: of "01" only the 0 is taken, and the 1 then fails as something
    // following the value.
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      // Back to before the minus sign, so that the message shows "-x" and not just "x".
      at_ = start;
      return Fail("no JSON value at " + Shown());
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return Fail("a number without digits after its point");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return Fail("a number without digits in its exponent");
    }
    v.kind = JsonValue::Kind::Number;
    // The spelling is kept, not converted, so no precision or range is lost here: "1.50e+3" stays
    // just that.
    v.text = std::string(text_.substr(start, at_ - start));
    return true;
  }

  bool Hex4(char32_t& cp) {
    if (at_ + 4 > text_.size()) return Fail("a \\u escape without four hex digits");
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return Fail("a \\u escape without four hex digits");
      cp = cp * 16 + static_cast<char32_t>(digit);
    }
    return true;
  }

  bool Escape(std::string& out) {
    if (at_ >= text_.size()) return Fail("the text ends inside a string");
    const char c = text_[at_++];
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': {
        char32_t cp = 0;
        if (!Hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("a lone low surrogate");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          char32_t low = 0;
          if (text_.substr(at_, 2) != "\\u") return Fail("a high surrogate without its low one");
          at_ += 2;
          if (!Hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return Fail("a high surrogate without its low one");
          // Each half carries ten bits: D83D and DE00 give 10000h + (3Dh << 10) + 200h = 1F600h.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, cp);
        return true;
      }
      default: return Fail("an unknown escape in a string");
    }
  }

  // The cursor must be on the opening quote; Object checks this before reading a name.
  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c == '\\') {
        ++at_;
        if (!Escape(out)) return false;
        continue;
      }
      if (c < 0x20) return Fail("a control character inside a string");
      char32_t cp = 0;
      const int length = c < 0x80 ? 1 : DecodeUtf8(text_.substr(at_), cp);
      // Zero (a character cut short) and negative (broken bytes) are both refused, which also
      // keeps the cursor from standing still.
      if (length <= 0) return Fail("a string that is no UTF-8");
      out += text_.substr(at_, static_cast<std::size_t>(length));
      at_ += static_cast<std::size_t>(length);
    }
    return Fail("the text ends inside a string");
  }

  bool Array(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Array;
    ++at_;
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      v.items.emplace_back();
      // After a comma a value must come, so "[1,]" fails here on the bracket. The reference to the
      // last item stays good, as the nested call adds only to that item's own vectors.
      if (!Value(v.items.back(), depth + 1)) return false;
      SkipBlanks();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == ']') {
        ++at_;
        return true;
      }
      return Fail("an array without ',' or ']' after an item");
    }
  }

  bool Object(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Object;
    ++at_;
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      // Needed again after a comma, where the loop comes back without having skipped blanks; a
      // closing brace there is refused, as in {"a":1,}.
      SkipBlanks();
      if (at_ >= text_.size() || text_[at_] != '"') return Fail("an object member without a name in quotes");
      std::string name;
      if (!String(name)) return false;
      SkipBlanks();
      if (at_ >= text_.size() || text_[at_] != ':') return Fail("an object member without ':' after its name");
      ++at_;
      // Equal names are not merged: both members stay, in order, and the lookup by name settles
      // which counts.
      v.members.push_back({std::move(name), JsonValue()});
      if (!Value(v.members.back().value, depth + 1)) return false;
      SkipBlanks();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == '}') {
        ++at_;
        return true;
      }
      return Fail("an object without ',' or '}' after a member");
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string why_;
};

}  // namespace

// Runs through all members without stopping at a match, so that a later duplicate wins:
// {"a":1,"a":2} gives 2. The pointer leads into members and is good only while that vector is
// unchanged.
const JsonValue* JsonValue::Member(std::string_view name) const {
  const JsonValue* found = nullptr;
  for (const auto& [key, value] : members) {
    if (key == name) found = &value;
  }
  return found;
}

std::optional<JsonValue> ReadJson(std::string_view text, std::string& error) { return Reader(text).Whole(error); }

}  // namespace nv
