// Where the program's text goes: standard output, standard error, or a
// string. A std::ostream would do, but the first one made builds the C++
// locale with all its facets, a good part of the memory and time of a run
// that prints one value; this writes bytes as they are, and numbers in
// decimal without a locale.
#pragma once

#include <charconv>
#include <concepts>
#include <limits>
#include <string>
#include <string_view>

namespace nv {

// The integer types written as numbers: not bool, and none of the character
// types (a stream writes those as characters, and char is written so here).
template <typename T>
concept WrittenAsNumber =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, signed char> &&
    !std::same_as<T, unsigned char> && !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
    !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

class TextOut {
 public:
  TextOut() = default;
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;
  virtual ~TextOut() = default;

  TextOut& operator<<(std::string_view text) {
    // Once a write failed nothing more is written, as with a stream gone bad.
    if (!text.empty() && !Failed()) Write(text);
    return *this;
  }
  TextOut& operator<<(const char* text) { return *this << std::string_view(text); }
  TextOut& operator<<(const std::string& text) { return *this << std::string_view(text); }
  TextOut& operator<<(char c) { return *this << std::string_view(&c, 1); }
  // An integer in decimal.
  template <WrittenAsNumber Number>
  TextOut& operator<<(Number n) {
    char digits[std::numeric_limits<Number>::digits10 + 2];  // every digit and a sign
    return *this << std::string_view(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  }

  // What is waiting written out.
  void Flush() {
    if (!Failed()) FlushWaiting();
  }
  // True once a write failed; Error() is then the system's reason (an errno
  // value, 0 when none was given).
  bool Failed() const { return failed_; }
  int Error() const { return error_; }

 protected:
  virtual void Write(std::string_view text) = 0;
  virtual void FlushWaiting() {}
  void Fail(int error) {
    failed_ = true;
    error_ = error;
  }

 private:
  bool failed_ = false;
  int error_ = 0;
};

// The text written, collected in a string.
class TextCollector final : public TextOut {
 public:
  const std::string& Text() const { return text_; }

 protected:
  void Write(std::string_view text) override { text_ += text; }

 private:
  std::string text_;
};

}  // namespace nv
