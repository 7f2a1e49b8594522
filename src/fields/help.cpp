#include "fields/help.h"

#include <algorithm>
#include <string>

#include "app/main_screen.h"
#include "app/program.h"
#include "platform/text_screen.h"
#include "screen/box.h"

namespace nv {
namespace {

constexpr int kBoxLeft = 7;
constexpr int kBoxRight = 71;
constexpr int kTextColumn = 9;
constexpr int kLastBoxRow = TextScreen::kRows - 1;  // the shadow needs the row below

}  // namespace

void ShowHelp(Program& p, int page, int topRow) {
  const std::string record = ReadHelpRecord(p.files, p.Help, page);

  // A page too long for the rows below topRow is cut to what fits, so that box
  // and shadow stay on the screen; a page of no lines gets one empty inner row,
  // since a box needs at least one.
  const int room = kLastBoxRow - topRow - 1;
  const int lines = std::min(HelpPageLength(record), room);
  const int innerRows = std::max(lines, 1);

  const ColourScheme c = p.Colours();
  DrawBox(p.screen, {.top = topRow, .left = kBoxLeft, .bottom = topRow + innerRows + 1, .right = kBoxRight,
                     .style = 2, .attr = c.BoxAttr, .shadowAttr = c.ShadowAttr});
  p.SetTextColour(15, 0);
  for (int j = 1; j <= lines; ++j) {
    p.screen.Locate(topRow + j, kTextColumn);
    p.screen.PrintLine(
        std::string_view(record).substr(static_cast<std::size_t>(j - 1) * kHelpLineWidth, kHelpLineWidth));
  }
}

void ShowHelpAndWait(Program& p, int page, int topRow) {
  ShowHelp(p, page, topRow);
  WaitForKey(p);
}

}  // namespace nv
