// The lines of a text file: CR LF, LF and a lone CR each end a line (a CR
// directly followed by LF is one line end); a last line without a line end is
// a line too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

// The lines one after the other, each a view into the data (which must
// outlive it), so that a file of a million lines costs no more than the file.
class TextLines {
 public:
  explicit TextLines(std::string_view data) : data_(data) {}
  // The next line without its line end; false after the last one.
  bool Next(std::string_view& line);

 private:
  std::string_view data_;
  std::size_t next_ = 0;
};

// All the lines, each a string of its own.
std::vector<std::string> SplitTextLines(std::string_view data);

// The words of text (parted by blanks) in lines of at most width characters,
// as a message is laid out on a screen too small for the program; a word
// longer than a line is cut. width must be at least 1.
std::vector<std::string> WrapWords(const std::string& text, int width);

}  // namespace nv
