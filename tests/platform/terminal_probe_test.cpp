// What the program asks a terminal before its first frame, and the profile
// the answers give: REP only where the terminal repeated the hatch in the
// charset the screen is sent in, UTF-8 wherever it decodes UTF-8, whatever
// TERM and the locale say.
#include "platform/terminal_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/printable.h"
#include "platform/screen_writer.h"
#include "support/terminal_model.h"

namespace nv {
namespace {

// Three tests follow a terminal from what is known of it to the profile the screen is drawn with.
// QuestionsFor picks what is still open and ProbeFor turns that into bytes and the rows to await;
// ReadAnswers turns the reports into TerminalAnswers, which ChooseProfile weighs with the facts
// and the user's choices. The first two tests check the choosing and the asking as tables of plain
// values. The last sends real probe bytes through a terminal model and the key decoder, so both
// ends must agree on the format.
constexpr const char* kAsciiLocale = "ANSI_X3.4-1968";  // LANG=C

// With the last two arguments left out, the row stands for a terminal outside tmux that has not
// answered yet.
TerminalFacts Facts(const char* term, const char* codeset, TerminalAnswers answers = {}, bool tmux = false) {
  TerminalFacts f;
  f.term = term;
  f.codeset = codeset;
  f.insideTmux = tmux;
  f.answers = answers;
  return f;
}

// The charset goes in with the answer because a repeat counts only for the charset it was shown
// in. Leaving out utf8 keeps that question unanswered, which is different from false.
TerminalAnswers Repeats(Charset in, bool repeats = true, std::optional<bool> utf8 = std::nullopt) {
  TerminalAnswers a;
  a.repeats = repeats;
  a.repeatsIn = in;
  a.decodesUtf8 = utf8;
  return a;
}

// Leaves the REP fields at their defaults, so REP still counts as not answered: in the second test
// Decodes(false) still leads to a hatch in Vt100.
TerminalAnswers Decodes(bool utf8) {
  TerminalAnswers a;
  a.decodesUtf8 = utf8;
  return a;
}

TEST(TerminalProbeTest, TheAnswersChooseCharsetAndRep) {
  struct Case {
    const char* what;
    TerminalFacts facts;
    TerminalChoices choices;
    Charset charset;
    // Differs from Ascii only in rows that end in Vt100 under a Latin-1 or Latin-9 locale. The
    // same Latin-1 locale with Utf8 chosen expects Ascii.
    Codeset letters;
    bool repeat;
  };
  // A const object without an initializer compiles only while TerminalChoices supplies its own
  // defaults. The rows rely on those meaning that nothing was set by hand.
  const TerminalChoices ask;
  // Neighbouring rows mostly change one input, to show which one wins. Under LANG=C,
  // Repeats(Vt100, true, true) moves the charset to Utf8 because UTF-8 is decoded, but the repeat
  // was seen in Vt100, so REP stays off; with Repeats(Utf8, true, true) the two match and REP goes
  // on.
  const std::vector<Case> table = {
      {"xterm by name, no answer", Facts("xterm-256color", "UTF-8"), ask, Charset::Utf8, Codeset::Ascii, false},
      {"a terminal that repeats", Facts("xterm-256color", "UTF-8", Repeats(Charset::Utf8)), ask, Charset::Utf8,
       Codeset::Ascii, true},
      {"one that does not (mosh, urxvt as xterm)", Facts("xterm-256color", "UTF-8", Repeats(Charset::Utf8, false)),
       ask, Charset::Utf8, Codeset::Ascii, false},
      {"rxvt by name, repeating", Facts("rxvt-unicode", "UTF-8", Repeats(Charset::Utf8)), ask, Charset::Utf8,
       Codeset::Ascii, true},
      {"REP known absent: the Linux console", Facts("linux", "UTF-8", Repeats(Charset::Utf8)), ask, Charset::Utf8,
       Codeset::Ascii, false},
      {"REP known absent: GNU screen", Facts("screen-256color", "UTF-8", Repeats(Charset::Utf8)), ask,
       Charset::Utf8, Codeset::Ascii, false},
      {"inside tmux", Facts("xterm-256color", "UTF-8", Repeats(Charset::Utf8), true), ask, Charset::Utf8,
       Codeset::Ascii, false},
      {"LANG=C on a UTF-8 terminal", Facts("xterm-256color", kAsciiLocale, Decodes(true)), ask, Charset::Utf8,
       Codeset::Ascii, false},
      {"LANG=C, repeats shown in the line-drawing set only",
       Facts("xterm-256color", kAsciiLocale, Repeats(Charset::Vt100, true, true)), ask, Charset::Utf8,
       Codeset::Ascii, false},
      {"LANG=C, repeats shown in UTF-8", Facts("xterm-256color", kAsciiLocale, Repeats(Charset::Utf8, true, true)),
       ask, Charset::Utf8, Codeset::Ascii, true},
      {"Latin-1 locale on a UTF-8 terminal", Facts("putty", "ISO-8859-1", Decodes(true)), ask, Charset::Utf8,
       Codeset::Ascii, false},
      {"UTF-8 locale on a Latin-1 terminal", Facts("xterm-256color", "UTF-8", Decodes(false)), ask, Charset::Vt100,
       Codeset::Ascii, false},
      {"Latin-1 locale on a Latin-1 terminal", Facts("xterm", "ISO-8859-1", Decodes(false)), ask, Charset::Vt100,
       Codeset::Latin1, false},
      {"--charset decides by hand", Facts("xterm-256color", kAsciiLocale, Decodes(true)),
       {Charset::Vt100, RepeatChoice::Ask}, Charset::Vt100, Codeset::Ascii, false},
      {"a BBS terminal stays raw CP437", Facts("ansi", "UTF-8", Decodes(true)), ask, Charset::Cp437, Codeset::Ascii,
       false},
      {"--rep without an answer", Facts("linux", "UTF-8"), {std::nullopt, RepeatChoice::Always}, Charset::Utf8,
       Codeset::Ascii, true},
      {"--no-rep on a repeating terminal", Facts("xterm", "UTF-8", Repeats(Charset::Utf8)),
       {std::nullopt, RepeatChoice::Never}, Charset::Utf8, Codeset::Ascii, false},
      // mlterm draws the line-drawing set as junk outside Latin-1 and Latin-9.
      {"mlterm under LANG=C", Facts("mlterm", kAsciiLocale), ask, Charset::Ascii, Codeset::Ascii, false},
      {"mlterm under KOI8-R", Facts("mlterm", "KOI8-R"), ask, Charset::Ascii, Codeset::Ascii, false},
      {"mlterm under Latin-1", Facts("mlterm", "ISO-8859-1"), ask, Charset::Vt100, Codeset::Latin1, false},
      {"mlterm under Latin-9", Facts("mlterm", "ISO-8859-15"), ask, Charset::Vt100, Codeset::Latin9, false},
      {"mlterm under LANG=C, decoding UTF-8", Facts("mlterm", kAsciiLocale, Decodes(true)), ask, Charset::Utf8,
       Codeset::Ascii, false},
      {"mlterm, --charset=vt100 by hand", Facts("mlterm", kAsciiLocale), {Charset::Vt100, RepeatChoice::Ask},
       Charset::Vt100, Codeset::Ascii, false},
  };
  for (const Case& c : table) {
    // Names the row in a failure message. The checks are EXPECT, so one bad row does not hide the
    // ones after it.
    SCOPED_TRACE(c.what);
    const TerminalProfile p = ChooseProfile(c.facts, c.choices);
    EXPECT_EQ(p.charset, c.charset);
    EXPECT_EQ(p.letters, c.letters);
    EXPECT_EQ(p.repeat, c.repeat);
  }
}

TEST(TerminalProbeTest, OnlyWhatIsOpenIsAsked) {
  struct Case {
    const char* what;
    TerminalFacts facts;
    TerminalChoices choices;
    // Empty when REP is not to be asked, else the charset for the hatch: the one the screen would
    // use as far as is known so far.
    std::optional<Charset> repeatIn;
    bool utf8;
  };
  const TerminalChoices ask;
  // Asking can take two rounds. Plain xterm under LANG=C is asked for REP in Vt100 and for UTF-8;
  // once both come back true the charset becomes Utf8, so the last row asks for REP alone, in
  // Utf8. An answer of false also settles a question, as "both answered" shows.
  const std::vector<Case> table = {
      {"xterm", Facts("xterm-256color", "UTF-8"), ask, Charset::Utf8, true},
      {"xterm, once 8-bit is shown", Facts("xterm-256color", "UTF-8", Decodes(false)), ask, Charset::Vt100, false},
      {"xterm under LANG=C: the line-drawing hatch", Facts("xterm", kAsciiLocale), ask, Charset::Vt100, true},
      {"the Linux console: UTF-8 only", Facts("linux", kAsciiLocale), ask, std::nullopt, true},
      {"GNU screen: UTF-8 only", Facts("screen", "UTF-8"), ask, std::nullopt, true},
      {"inside tmux: UTF-8 only", Facts("xterm-256color", "UTF-8", {}, true), ask, std::nullopt, true},
      {"a VT220: UTF-8 only", Facts("vt220", "ISO-8859-1"), ask, std::nullopt, true},
      {"a BBS terminal: nothing", Facts("ansi", "UTF-8"), ask, std::nullopt, false},
      {"--charset: REP only", Facts("xterm", kAsciiLocale), {Charset::Utf8, RepeatChoice::Ask}, Charset::Utf8, false},
      {"raw CP437 by hand: nothing", Facts("xterm", "UTF-8"), {Charset::Cp437, RepeatChoice::Ask}, std::nullopt,
       false},
      {"--rep: UTF-8 only", Facts("xterm", "UTF-8"), {std::nullopt, RepeatChoice::Always}, std::nullopt, true},
      {"--no-rep: UTF-8 only", Facts("xterm", "UTF-8"), {std::nullopt, RepeatChoice::Never}, std::nullopt, true},
      {"both answered", Facts("xterm", "UTF-8", Repeats(Charset::Utf8, false, true)), ask, std::nullopt, false},
      // The first round showed UTF-8 under LANG=C: REP is asked again, in UTF-8.
      {"answered in another charset", Facts("xterm", kAsciiLocale, Repeats(Charset::Vt100, true, true)), ask,
       Charset::Utf8, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    const TerminalQuestions q = QuestionsFor(c.facts, c.choices);
    EXPECT_EQ(q.repeatIn, c.repeatIn);
    EXPECT_EQ(q.utf8, c.utf8);
    // One awaited row for each question: two for plain xterm, none for the BBS terminal. A row too
    // many would leave the decoder waiting for a report that no question brings.
    EXPECT_EQ(ProbeFor(q).rows.size(), (c.repeatIn ? 1u : 0u) + (c.utf8 ? 1u : 0u));
  }
}

// The questions as a terminal reads them: a model that repeats or not, in
// UTF-8 or in an 8-bit codeset, draws them without a fault and answers; the
// decoder takes the answers, and they say what the terminal is.
TEST(TerminalProbeTest, ATerminalsAnswersTellWhatItIs) {
  struct Case {
    const char* what;
    Charset terminal;  // how the model decodes
    bool repeats;
    Charset asked;     // the charset the hatch is sent in
    bool repeatsAnswer;
    // Follows how the model decodes, not the charset asked in: the last row is asked in Utf8 and
    // still expects false.
    bool utf8Answer;
  };
  const std::vector<Case> table = {
      {"xterm in UTF-8", Charset::Utf8, true, Charset::Utf8, true, true},
      {"urxvt or mosh in UTF-8", Charset::Utf8, false, Charset::Utf8, false, true},
      {"an 8-bit xterm", Charset::Vt100, true, Charset::Vt100, true, false},
      {"an 8-bit terminal without REP", Charset::Vt100, false, Charset::Vt100, false, false},
      // The hatch in UTF-8 to an 8-bit terminal: SPA and PU1 do nothing there
      // (EPA follows); the answer about REP is of no use, é tells why.
      {"an 8-bit terminal asked in UTF-8", Charset::Vt100, true, Charset::Utf8, true, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    test::TerminalModel model(c.terminal);
    model.SetRepeats(c.repeats);
    TerminalProfile profile;
    // Takes the charset asked in, not the model's own, so the last row really sends UTF-8 to an
    // 8-bit terminal.
    profile.charset = c.asked;
    ScreenWriter writer(profile);
    TerminalQuestions q;
    q.repeatIn = c.asked;
    // Set for every row along with repeatIn, hence the fixed count of two queries below.
    q.utf8 = true;
    const Probe probe = ProbeFor(q);
    model.Feed(writer.Begin() + probe.bytes);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(model.Errors().empty()) << model.Errors().front();
    EXPECT_EQ(model.Queries(), 2);
    KeyDecoder decoder;
    // The rows must be announced before Feed, since answers arrive in the same stream as key
    // presses. The check that keys is empty shows that no part of an answer was taken for typing.
    for (int row : probe.rows) decoder.AwaitReport(row);
    std::vector<int> keys;
    const std::string answers = model.TakeAnswers();
    decoder.Feed(answers, 0, keys);
    EXPECT_TRUE(keys.empty()) << Printable(answers);
    TerminalAnswers a;
    // Gets the same q the probe was made from, so the reports are read against the questions that
    // were sent.
    ReadAnswers(q, decoder.TakeReports(), a);
    EXPECT_EQ(a.repeats, c.repeatsAnswer) << Printable(answers);
    // The rows expect both Utf8 and Vt100 here, so a default left in place could not pass: the
    // value has to come from q.
    EXPECT_EQ(a.repeatsIn, c.asked);
    EXPECT_EQ(a.decodesUtf8, c.utf8Answer) << Printable(answers);
  }
}

}  // namespace
}  // namespace nv
