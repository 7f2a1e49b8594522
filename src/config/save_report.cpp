/*
 * Turns what a Save did, or would do, into the text shown to the operator, one "nvman:" message
 * after another. SaveReport works from two records: the origin, which tells how the control file
 * was read and which of its lines are not carried, and the outcome, which tells what the Save
 * replaced and where the backup went. DryRunReport needs the origin alone. Both build their list
 * of lines through ListOf and only return strings; nothing is printed or written here.
 */
#include "config/save_report.h"

#include <cstddef>
#include <vector>

#include "config/lines_left_out.h"
#include "platform/printable.h"

namespace nv {
namespace {

constexpr std::size_t kShownCharacters = 100;

// The "s" goes on the end of the phrase, so its last word must be the noun: 1 gives "1 line", 3
// with "more line" gives "3 more lines", and 0 takes the plural too.
std::string CountOf(std::size_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

std::size_t LeftOutCount(const ControlFileOrigin& origin) { return origin.leftOut.size() + origin.moreLeftOut; }

// The lines listed (at most kReportedLines), then a count of the rest.
std::string ListOf(const ControlFileOrigin& origin) {
  const std::vector<LeftOutLine>& lines = origin.leftOut;
  std::string out;
  std::size_t shown = 0;
  for (; shown < lines.size() && shown < kReportedLines; ++shown) {
    const LeftOutLine& l = lines[shown];
    out += "  line " + std::to_string(l.number) + " (" + l.why + ")";
    if (!VisibleText(l.text).empty()) out += ": " + Printable(l.text, kShownCharacters);
    out += "\n";
  }
  // The rest is the total less the lines listed, so it covers kept lines past the limit as well as
  // those only counted: 20 listed of 23 gives "and 3 more lines".
  if (LeftOutCount(origin) > shown) out += "  and " + CountOf(LeftOutCount(origin) - shown, "more line") + "\n";
  return out;
}

}  // namespace

std::string SaveReport(const ControlFileOrigin& origin, const SaveOutcome& outcomeAsGiven) {
  // The names and paths may come from outside (a name on disk, TMPDIR).
  SaveOutcome outcome = outcomeAsGiven;
  outcome.name = Printable(outcome.name);
  outcome.backup = Printable(outcome.backup);
  outcome.inPlaceReason = Printable(outcome.inPlaceReason);
  std::string out;
  const std::string& name = outcome.name;
  if (LeftOutCount(origin) != 0) {
    out += "nvman: the saved " + name + " leaves out " + CountOf(LeftOutCount(origin), "line") +
           " of the file as it was read:\n" + ListOf(origin);
  }
  // Where the file as it was is kept is said once.
  bool backupTold = false;
  // Differing stamps mean that the file replaced was not the one read. The order of the tests
  // matters: the other-spelling case must come before the general ones, which would otherwise
  // report a change to a file nvman never read.
  if (origin.stamp != outcome.replaced) {
    // Made printable like name, so that the two are compared in the same form.
    const std::string read = Printable(origin.name);
    if (origin.read && !read.empty() && read != name && outcome.replaced.present) {
      // Another spelling of the name, made beside the file that was read: the
      // one a start reads now, and so the one saved.
      out += "nvman: " + name + " had been made by someone else beside " + read + ", which nvman read; " + name +
             " was saved, its version is kept in " + outcome.backup + ", and " + read + " was left as it was\n";
      backupTold = true;
    } else if (!outcome.replaced.present) {
      // backupTold stays false here, as this message names no backup.
      out += "nvman: " + name + " had been removed by someone else since nvman read it\n";
    } else if (!origin.read) {
      out += "nvman: " + name + " had been made by someone else since nvman started; that version is kept in " +
             outcome.backup + "\n";
      backupTold = true;
    } else {
      out += "nvman: " + name + " had been changed by someone else since nvman read it; that version is kept in " +
             outcome.backup + "\n";
      backupTold = true;
    }
  }
  if (!outcome.backupAside.empty()) {
    if (outcome.backup.empty()) {
      out += "nvman: no backup is kept: none could be made beside " + name + " (" + outcome.backupAside +
             "), and the file as it was held nothing that Save leaves out\n";
    } else if (!backupTold) {
      out += "nvman: the backup could not be made beside " + name + " (" + outcome.backupAside +
             "); the file as it was is kept in " + outcome.backup + "\n";
    } else {
      out += "nvman: the backup could not be made beside " + name + " (" + outcome.backupAside + ")\n";
    }
    // Set even when no backup is kept, so that the messages below do not bring it up again.
    backupTold = true;
  }
  if (!backupTold && LeftOutCount(origin) != 0 && !outcome.backup.empty()) {
    out += "nvman: the file as it was is kept in " + outcome.backup + "\n";
    backupTold = true;
  }
  if (!outcome.handWrittenKept.empty()) {
    out += "nvman: the previous backup held lines that Save leaves out; it is kept as " + outcome.handWrittenKept +
           "\n";
  }
  if (!outcome.modeNote.empty()) out += "nvman: " + name + " as saved: " + outcome.modeNote + "\n";
  if (!outcome.ownerNote.empty()) out += "nvman: " + name + " as saved: " + outcome.ownerNote + "\n";
  if (outcome.inPlace) {
    out += "nvman: " + name + " was written in place, not atomically: " + outcome.inPlaceReason + "\n";
    // Reached when no line was left out and nothing above named the backup.
    if (!backupTold && !outcome.backup.empty()) out += "nvman: the file as it was is kept in " + outcome.backup + "\n";
  }
  return out;
}

std::string DryRunReport(const ControlFileOrigin& origin, const std::string& nameAsGiven) {
  if (LeftOutCount(origin) == 0) return {};
  const std::string name = Printable(nameAsGiven);
  return "nvman: a Save would leave out " + CountOf(LeftOutCount(origin), "line") + " of " + name + ":\n" +
         ListOf(origin) + "nvman: a Save would keep the file as it is in " + name + ".bak\n";
}

}  // namespace nv
