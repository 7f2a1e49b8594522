// The lines of a control file that a Save does not carry: comments, blank
// lines, keywords not known, lines a later one replaced, packers beyond the
// twentieth, values cut to their field's width and switch lines saved as the
// bare keyword. The header and the NODE line, which every Save writes anew,
// are not among them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/control_file_reader.h"

namespace nv {

// One line of the file as read that the saved file does not carry.
struct LeftOutLine {
  std::size_t number = 0;  // counted from 1
  std::string why;
  std::string text;  // the line as read
  bool operator==(const LeftOutLine&) const = default;
};

// The most lines of the file as read that are kept to be told; the rest are counted.
constexpr std::size_t kReportedLines = 20;

// The lines a Save will not carry, found one line use at a time as the reader
// notes them. A line whose fate hangs on a later one (a keyword line that a
// later line of its field replaces, a packer that a later PACKERS block
// replaces) waits until that line comes or the file ends; at most one line of
// each field and one block of packers wait at a time. Keeps the `kept` lines
// of the lowest numbers and counts them all, so that a file of millions of
// such lines costs nothing more.
class LeftOutFinder {
 public:
  explicit LeftOutFinder(std::size_t kept) : kept_(kept) {}

  void Take(const LineUse& use);
  // The end of the file: the lines still waiting are told for themselves.
  void Finish();
  std::vector<LeftOutLine>& Lines() { return lines_; }
  std::size_t Count() const { return count_; }

 private:
  struct Waiting {
    std::size_t number;
    std::string_view text;
    std::string otherwise;  // why it is left out when nothing replaces it; empty: it is not
    const TextField* field;
  };
  void Found(std::size_t number, std::string why, std::string_view text);

  std::size_t kept_;
  std::size_t number_ = 0;  // of the line last taken
  std::size_t count_ = 0;
  std::vector<LeftOutLine> lines_;  // in the order of their numbers
  std::vector<Waiting> fields_;     // the latest line of each field so far
  std::vector<Waiting> packers_;    // the packers of the latest block so far
};

// The lines a Save will not carry, from what the reader made of each line.
std::vector<LeftOutLine> LinesLeftOut(const std::vector<LineUse>& uses);
// True for a control file that holds lines a Save does not carry (one written
// by hand): what the file layer asks before it replaces a backup.
bool HoldsLinesLeftOut(std::string_view contents);

// What is told of a line's text, and whether it is blank, is how the line
// looks: blanks and tabs around it count for nothing there.
std::string_view VisibleText(std::string_view line);

}  // namespace nv
