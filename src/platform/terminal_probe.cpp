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
  // The hatch in UTF-8 holds bytes that are C1 controls to an 8-bit terminal
  // (SPA and PU1 in E2 96 91): it goes only to a terminal known to decode
  // UTF-8, after the answer about é where that is asked first.
  const std::string& hatch = GlyphFor(kHatch, now.charset, now.letters).bytes;
  const bool c1 = std::any_of(hatch.begin(), hatch.end(), [](char b) {
    return static_cast<unsigned char>(b) >= 0x80 && static_cast<unsigned char>(b) <= 0x9F;
  });
  const bool utf8Known = choices.charset.has_value() || facts.answers.decodesUtf8.value_or(false);
  if (choices.repeat == RepeatChoice::Ask && hint.repeat && repeatable && !facts.insideTmux && !facts.insideScreen &&
      !answered && (!c1 || utf8Known)) {
    q.repeatIn = now.charset;
  }
  return q;
}

Probe ProbeFor(const TerminalQuestions& questions) {
  Probe probe;
  if (questions.repeatIn) {
    const Glyph& hatch = GlyphFor(kHatch, *questions.repeatIn);
    probe.bytes += "\x1b[" + std::to_string(kRepeatRow) + "H";
    if (hatch.shift == Shift::Lines) {
      probe.bytes += "\x0e" + hatch.bytes + "\x1b[" + std::to_string(kRepeatCount) + "b\x0f";
    } else {
      probe.bytes += hatch.bytes + "\x1b[" + std::to_string(kRepeatCount) + "b";
    }
    probe.bytes += "\x1b[6n";
    probe.rows.push_back(kRepeatRow);
  }
  if (questions.utf8) {
    // é: in an 8-bit codeset its two bytes are two harmless letters (Ã©).
    probe.bytes += "\x1b[" + std::to_string(kUtf8Row) + "H\xc3\xa9\x1b[6n";
    probe.rows.push_back(kUtf8Row);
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
