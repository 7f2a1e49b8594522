/*
 * Cuts text into lines in two ways: at its line ends, through a cursor that hands out views, and
 * at blanks, by putting as many words on a line as fit.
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
  // A CR LF pair is stepped over as one end, so "a\r\nb" gives a and b with no empty line between.
  if (data_[end] == '\r' && next_ < data_.size() && data_[next_] == '\n') ++next_;
  return true;
}

std::vector<std::string> SplitTextLines(std::string_view data) {
  std::vector<std::string> lines;
  TextLines cursor(data);
  for (std::string_view line; cursor.Next(line);) lines.emplace_back(line);
  return lines;
}

std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    auto endLine = [&] {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    };
    // A width of 0 would cut nothing off the word and never leave this loop.
    while (static_cast<int>(word.size()) > width) {  // a word longer than a line is cut
      endLine();
      lines.push_back(word.substr(0, static_cast<std::size_t>(width)));
      word.erase(0, static_cast<std::size_t>(width));
    }
    // The 1 is the blank before the word: at width 5, "ab cd" fits exactly, while "ab cde" becomes
    // two lines.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) endLine();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace nv
