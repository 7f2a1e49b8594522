#include "editors/value_editor.h"

#include <array>
#include <cstddef>

#include "app/program.h"
#include "config/text_field.h"
#include "fields/field_entry.h"

namespace nv {
namespace {

// What an empty value does to the field.
enum class WhenEmpty {
  Blank,        // the whole field blank: the setting is removed
  KeepKeyword,  // characters 1..k+1 kept, the value area blank
};

// One row of the editor: the field, its keyword length k, the field width n,
// the value width w = n - k - 1, the help page and the empty rule.
struct ValueRow {
  int item;
  TextField SettingsRecord::*field;
  std::size_t k, n, w;
  std::int16_t helpPage;
  WhenEmpty whenEmpty;
};

constexpr int kPointNetItem = 5;
constexpr int kPacketSizeItem = 7;

constexpr std::array<ValueRow, 11> kRows = {{
    {5, &SettingsRecord::PointNet, 8, 14, 5, 7, WhenEmpty::Blank},
    {6, &SettingsRecord::PacketPath, 10, 50, 39, 8, WhenEmpty::Blank},
    {7, &SettingsRecord::PacketSize, 10, 16, 5, 18, WhenEmpty::Blank},
    {8, &SettingsRecord::KdpPath, 8, 50, 41, 9, WhenEmpty::Blank},
    {10, &SettingsRecord::LogPath, 7, 50, 42, 11, WhenEmpty::Blank},
    {11, &SettingsRecord::DupPath, 7, 50, 42, 12, WhenEmpty::Blank},
    {12, &SettingsRecord::MailPath, 8, 50, 41, 13, WhenEmpty::KeepKeyword},
    {13, &SettingsRecord::FilesPath, 9, 50, 40, 14, WhenEmpty::KeepKeyword},
    {14, &SettingsRecord::ArchivePath, 11, 50, 38, 15, WhenEmpty::KeepKeyword},
    {15, &SettingsRecord::OutboundPath, 12, 50, 37, 16, WhenEmpty::KeepKeyword},
    {16, &SettingsRecord::QuickBBSPath, 12, 50, 37, 17, WhenEmpty::KeepKeyword},
}};

static_assert([] {
  for (const ValueRow& r : kRows) {
    if (r.w != r.n - r.k - 1) return false;
  }
  return true;
}());

const ValueRow* RowOfItem(int item) {
  for (const ValueRow& r : kRows) {
    if (r.item == item) return &r;
  }
  return nullptr;
}

}  // namespace

Transfer SettingValueEditor(Program& p, int item) {
  const ValueRow* row = RowOfItem(item);
  if (!row) return {ScreenId::Settings};
  // With Binkley the packet size belongs to the mailer.
  if (item == kPacketSizeItem && p.MailerChoice == kBinkley) return {ScreenId::Settings};

  TextField& field = p.Settings.*(row->field);
  p.FieldHelpPage = row->helpPage;
  p.EntryBuffer = CutOrPad(Trim(field.ValueArea(row->k)), row->w);
  FieldEntry(p, item);

  const bool stored = HasNonBlank(p.EntryBuffer);
  if (stored) {
    field.StoreValueArea(row->k, p.EntryBuffer);
  } else if (row->whenEmpty == WhenEmpty::Blank) {
    field.Clear();
  } else {
    field.StoreValueArea(row->k, "");
  }
  if (item == kPointNetItem) {
    if (stored) {
      p.Settings.BossNode.Assign("BOSSNODE");
    } else {
      p.Settings.BossNode.Clear();
    }
  }
  return {ScreenId::Settings};
}

}  // namespace nv
