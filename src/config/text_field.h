// A fixed-width text field of the settings record: always exactly its width,
// padded with blanks. A field holding only blanks is not set.
//
// Most fields hold a whole control-file line: for a keyword of k characters,
// characters 1..k the keyword, k+1 the separator, k+2..n the value area.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nv {

// text cut or padded with blanks to width.
std::string CutOrPad(std::string_view text, std::size_t width);
// text without its trailing blanks.
std::string_view TrimRight(std::string_view text);
// text without its leading and trailing blanks (blanks only, not tabs).
std::string_view Trim(std::string_view text);
// True when text holds a character other than a blank.
bool HasNonBlank(std::string_view text);

class TextField {
 public:
  explicit TextField(std::size_t width) : text_(width, ' ') {}

  std::size_t Width() const { return text_.size(); }
  const std::string& Text() const { return text_; }

  // Stores the first Width() characters of text, padding with blanks.
  void Assign(std::string_view text) { text_ = CutOrPad(text, text_.size()); }
  void Clear() { text_.assign(text_.size(), ' '); }
  bool IsSet() const { return HasNonBlank(text_); }

  // Characters k+2..n, for a keyword of k characters.
  std::string ValueArea(std::size_t k) const;
  // Keeps characters 1..k+1 and puts value behind them, cut or padded.
  void StoreValueArea(std::size_t k, std::string_view value);
  // Writes keyword over characters 1..keyword.size() (keyword stamping).
  void StampKeyword(std::string_view keyword);

  bool operator==(const TextField&) const = default;

 private:
  std::string text_;
};

}  // namespace nv
