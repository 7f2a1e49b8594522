// The questions the program asks a terminal before its first frame, and what
// the answers tell: whether it repeats (REP) the glyphs the screens send, and
// whether it decodes UTF-8 as one cell per character. A terminal is asked
// rather than trusted by its TERM name: that name crosses ssh, mosh and sudo
// unchanged, whatever terminal is at the other end. Pure code: the bytes of
// the questions out, the cursor reports in.
//
// Each question is a glyph written at the start of a row and a cursor
// position query; the column the terminal reports is the answer. The rows are
// below the first so that no answer has the form of a key (CSI 1 ; 2 R is
// Shift-F3), and on the alternate screen, where the first frame covers them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/screen_writer.h"

namespace nv {

struct TerminalQuestions {
  // Does the terminal repeat the hatch (░) as sent in this charset?
  std::optional<Charset> repeatIn;
  // Does it take the two bytes of é in UTF-8 as one character?
  bool utf8 = false;
  bool Any() const { return repeatIn.has_value() || utf8; }
};

// What is left to ask, given what the environment, the command line and the
// answers so far tell: REP only where the TERM profile does not know it to
// be absent, the command line leaves it to the terminal and the charset
// could repeat; UTF-8 only where the charset is not chosen by hand or raw
// CP437. Both go in one write; where an answer changes the charset, REP is
// asked again of the hatch in the new one.
TerminalQuestions QuestionsFor(const TerminalFacts& facts, const TerminalChoices& choices);

// The bytes that ask the questions, to be sent after ScreenWriter::Begin (the
// line-drawing set is designated then); the rows whose reports answer them.
struct Probe {
  std::string bytes;
  std::vector<int> rows;
};
Probe ProbeFor(const TerminalQuestions& questions);

// The answers the reports give, added to those already in answers.
void ReadAnswers(const TerminalQuestions& questions, const std::vector<CursorReport>& reports,
                 TerminalAnswers& answers);

}  // namespace nv
