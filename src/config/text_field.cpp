/*
 * Trims blank-padded text and edits fields while keeping their width. The trimming functions
 * return views into their argument, whose characters must outlive them.
 */
#include "config/text_field.h"

#include <algorithm>

namespace nv {

std::string CutOrPad(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

std::string_view TrimRight(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view Trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return TrimRight(text.substr(begin));
}

bool HasNonBlank(std::string_view text) { return text.find_first_not_of(' ') != std::string_view::npos; }

std::string TextField::ValueArea(std::size_t k) const {
  // For k = 8 and width 50, the 41 characters from index 9.
  return k + 1 >= text_.size() ? std::string() : text_.substr(k + 1);
}

void TextField::StoreValueArea(std::size_t k, std::string_view value) {
  // LOCK fills its field of 4, so all 4 characters stay and the value is cut off whole.
  const std::size_t keep = std::min(k + 1, text_.size());
  std::string joined = text_.substr(0, keep);
  joined.append(value);
  Assign(joined);
}

void TextField::StampKeyword(std::string_view keyword) {
  // A keyword longer than the field is cut, so the width holds.
  const std::size_t n = std::min(keyword.size(), text_.size());
  text_.replace(0, n, keyword.substr(0, n));
}

}  // namespace nv
