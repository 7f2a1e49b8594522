/*
 * Cuts text into lines with one offset that only moves forward; SplitTextLines drives it to the
 * end and copies each view.
 */
#include "platform/text_lines.h"

namespace nv {

bool TextLines::Next(std::string_view& line) {
  if (next_ >= data_.size()) return false;
  const std::size_t end = data_.find_first_of("\r\n", next_);
  if (end == std::string_view::npos) {
    line = data_.substr(next_);
    next_ = data_.size();
    return true;
  }
  line = data_.substr(next_, end - next_);
  next_ = end + 1;
  // For a CR LF b, the CR at offset 1 sets next_ to 2 and the LF moves it to 3, so no empty line
  // appears.
  if (data_[end] == '\r' && next_ < data_.size() && data_[next_] == '\n') ++next_;
  return true;
}

std::vector<std::string> SplitTextLines(std::string_view data) {
  std::vector<std::string> lines;
  TextLines cursor(data);
  for (std::string_view line; cursor.Next(line);) lines.emplace_back(line);
  return lines;
}

}  // namespace nv
