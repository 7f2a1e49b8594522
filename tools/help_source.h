// The readable source of the help file and its translation into "nv_man.hlp".
//
// The source is plain ASCII text. A marker line "@page N" (optionally followed
// by a blank and a title for the reader) starts page N; the lines up to the next
// marker are the page's lines, as written. Empty lines at the end of a page are
// dropped, so that pages may be set apart by empty lines; lines before the first
// marker are a heading for the reader and are ignored. Line ends may be LF or
// CR LF.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace nv {

constexpr int kHelpPageCount = 18;

// The most lines page (1..18) may have: page 1 is shown below the node
// addresses, from row 15, and has room for 8; the others for 14.
int HelpPageLineLimit(int page);

// A fault in the source, with the place where it was found.
class HelpSourceError : public std::runtime_error {
 public:
  // sourceLine 0: the fault has no line of its own (a missing page).
  HelpSourceError(int sourceLine, const std::string& message);
  int SourceLine() const { return sourceLine_; }

 private:
  int sourceLine_;
};

// The help file built from the source: pages 1..18, one record each of 14
// lines of 62 characters padded with blanks; a page of fewer than 14 lines is
// followed by a line beginning with "!", and the rest of its record is blank.
// Throws HelpSourceError, naming the page and line, for a missing, repeated or
// misnumbered page, a page longer than its limit, a line longer than 62
// characters, a line beginning with "!" (it would end the page early) and a
// character that is not printable ASCII.
std::string BuildHelpFile(std::string_view source);

}  // namespace nv
