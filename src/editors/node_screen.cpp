#include "editors/node_screen.h"

#include <cstdio>
#include <string>

#include "app/hanging_list.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "config/bbs_config.h"
#include "config/settings_catalogue.h"
#include "fields/help.h"
#include "platform/text_screen.h"

namespace nv {
namespace {

constexpr int kLeft = 13, kBottom = 14, kRight = 66;  // the box hangs from row 2
constexpr int kHelpTop = 15;

}  // namespace

void PrintAddressField(Program& p, std::string_view label, int number) {
  p.SetTextColour(11, 0);
  p.screen.Print(label);
  p.SetTextColour(15, 0);
  // Right-aligned in five positions and a blank. A number below -9999 needs
  // six: it takes the blank too, so the row keeps its width and the value is
  // shown whole (every label begins with a blank, which keeps them apart).
  char text[16];
  std::snprintf(text, sizeof text, "%5d", number);
  std::string shown(text);
  if (shown.size() < 6) shown += ' ';
  p.screen.Print(shown);
  p.SetTextColour(0, 0);
}

Transfer ShowNodeAddresses(Program& p) {
  NodeAddresses& table = p.Settings.AddressTable;
  ReadBbsConfig(p.files, table);
  DrawHangingBox(p, kLeft, kBottom, kRight);
  for (int slot = 1; slot <= kAddressSlots; ++slot) {
    p.screen.Locate(slot + 2, kLeft + 1);
    PrintAddressField(p, " Zone: ", table.Zone[slot]);
    PrintAddressField(p, " Net: ", table.Net[slot]);
    PrintAddressField(p, " Node: ", table.Node[slot]);
    PrintAddressField(p, " Point: ", table.Point[slot]);
    p.screen.PrintLine("");
  }
  ShowHelpAndWait(p, SettingOfItem(kNodeItem).helpPage, kHelpTop);
  RestoreMainScreen(p, kNorvaItem);
  return {ScreenId::Settings};
}

}  // namespace nv
