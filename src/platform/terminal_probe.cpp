#include "platform/terminal_probe.h"

#include <algorithm>

#include "platform/glyphs.h"

namespace nv {
namespace {

constexpr int kRepeatRow = 2;
constexpr int kUtf8Row = 3;
constexpr unsigned char kHatch = 0xB0;  // ░, the main screen's background
// The hatch and two more of it by REP: a terminal that repeats ends at column 4.
constexpr int kRepeatCount = 2;

}  // namespace

TerminalQuestions QuestionsFor(const TerminalFacts& facts, const TerminalChoices& choices) {
  TerminalQuestions q;
  const TerminalProfile hint = ProfileForTerm(facts.term, facts.insideTmux);
  const TerminalProfile now = ChooseProfile(facts, choices);
  q.utf8 = !choices.charset && hint.charset != Charset::Cp437 && !facts.answers.decodesUtf8;
  const bool repeatable = now.charset == Charset::Utf8 || now.charset == Charset::Vt100 || now.charset == Charset::Ascii;
  const bool answered = facts.answers.repeats.has_value() && facts.answers.repeatsIn == now.charset;
  if (choices.repeat == RepeatChoice::Ask && hint.repeat && repeatable && !facts.insideTmux && !facts.insideScreen &&
      !answered) {
    q.repeatIn = now.charset;
  }
  return q;
}

Probe ProbeFor(const TerminalQuestions& questions) {
  Probe probe;
  if (questions.utf8) {
    // é: in an 8-bit codeset its two bytes are two harmless letters (Ã©).
    probe.bytes += "\x1b[" + std::to_string(kUtf8Row) + "H\xc3\xa9\x1b[6n";
    probe.rows.push_back(kUtf8Row);
  }
  if (questions.repeatIn) {
    const Glyph& glyph = GlyphFor(kHatch, *questions.repeatIn);
    const std::string_view hatch = glyph.bytes();
    const bool lines = glyph.shift == Shift::Lines;
    const std::string rep = "\x1b[" + std::to_string(kRepeatCount) + "b";
    probe.bytes += "\x1b[" + std::to_string(kRepeatRow) + "H";
    if (lines) probe.bytes += "\x0e";
    probe.bytes.append(hatch).append(rep);
    if (lines) probe.bytes += "\x0f";
    // The hatch in UTF-8 (E2 96 91) holds SPA and PU1, C1 controls to an
    // 8-bit terminal: EPA (ESC W) ends the guarded area SPA would start
    // there. A terminal that decodes UTF-8 has nothing guarded to end.
    const bool c1 = std::any_of(hatch.begin(), hatch.end(), [](char b) {
      return static_cast<unsigned char>(b) >= 0x80 && static_cast<unsigned char>(b) <= 0x9F;
    });
    if (c1) probe.bytes += "\x1bW";
    probe.bytes += "\x1b[6n";
    probe.rows.push_back(kRepeatRow);
  }
  return probe;
}

void ReadAnswers(const TerminalQuestions& questions, const std::vector<CursorReport>& reports,
                 TerminalAnswers& answers) {
  for (const CursorReport& r : reports) {
    if (r.row == kRepeatRow && questions.repeatIn) {
      // Only a cursor moved on by the repeats is a terminal that repeats;
      // one that ignores REP, or draws something else, is not.
      answers.repeats = r.col == 2 + kRepeatCount;
      answers.repeatsIn = *questions.repeatIn;
    } else if (r.row == kUtf8Row && questions.utf8) {
      if (r.col == 2) answers.decodesUtf8 = true;
      if (r.col == 3) answers.decodesUtf8 = false;
    }
  }
}

}  // namespace nv
