#include "editors/node_screen.h"

#include <cstdio>
#include <string>

#include "app/main_screen.h"
#include "app/program.h"
#include "config/bbs_config.h"
#include "fields/help.h"
#include "platform/text_screen.h"
#include "screen/attr.h"
#include "screen/box.h"

namespace nv {
namespace {

constexpr int kTop = 2, kLeft = 13, kBottom = 14, kRight = 66;
constexpr int kHelpPage = 1, kHelpTop = 15;

// In colour mode the background is set to black as well; in monochrome mode
// only the foreground changes.
void AddressColour(Program& p, int fg) {
  if (p.MonoMode) {
    p.screen.SetForeground(fg);
  } else {
    p.screen.SetColour(fg, 0);
  }
}

}  // namespace

void PrintAddressField(Program& p, std::string_view label, int number) {
  AddressColour(p, 11);
  p.screen.Print(label);
  AddressColour(p, 15);
  // Right-aligned in five positions and a blank. A number below -9999 needs
  // six: it takes the blank too, so the row keeps its width and the value is
  // shown whole (every label begins with a blank, which keeps them apart).
  char text[16];
  std::snprintf(text, sizeof text, "%5d", number);
  std::string shown(text);
  if (shown.size() < 6) shown += ' ';
  p.screen.Print(shown);
  AddressColour(p, 0);
}

Transfer ShowNodeAddresses(Program& p) {
  NodeAddresses& table = p.Settings.AddressTable;
  ReadBbsConfig(p.files, table);
  // Red on black with the black shadow in both modes: this screen keeps to
  // the values of the colour scheme's box entries without setting it.
  DrawBox(p.screen, kTop, kLeft, kBottom, kRight, 2, static_cast<std::uint8_t>(MakeAttr(4, 0)),
          static_cast<std::uint8_t>(MakeAttr(7, 0)), 0);
  DrawJunction(p, kTop, kLeft);
  DrawJunction(p, kTop, kRight);
  for (int slot = 1; slot <= kAddressSlots; ++slot) {
    p.screen.Locate(slot + 2, kLeft + 1);
    PrintAddressField(p, " Zone: ", table.Zone[slot]);
    PrintAddressField(p, " Net: ", table.Net[slot]);
    PrintAddressField(p, " Node: ", table.Node[slot]);
    PrintAddressField(p, " Point: ", table.Point[slot]);
    p.screen.PrintLine("");
  }
  ShowHelp(p, kHelpPage, kHelpTop);
  WaitForKey(p);
  RestoreMainScreen(p, kNorvaItem);
  return {ScreenId::Settings};
}

}  // namespace nv
