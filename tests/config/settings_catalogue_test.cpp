#include "config/settings_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/control_file.h"
#include "config/text_field.h"

namespace nv {
namespace {

TEST(SettingsCatalogueTest, RowsAreTheMenuItemsInOrder) {
  for (int item = 1; item <= 16; ++item) {
    const Setting& s = SettingOfItem(item);
    EXPECT_EQ(s.item, item);
    EXPECT_EQ(s.menuText.size(), 20u) << item;
    EXPECT_EQ(s.menuText.front(), ' ') << item;
  }
  EXPECT_THROW(SettingOfItem(0), std::out_of_range);
  EXPECT_THROW(SettingOfItem(17), std::out_of_range);
}

TEST(SettingsCatalogueTest, EveryKindHasWhatItsScreensNeed) {
  for (const Setting& s : kSettings) {
    switch (s.kind) {
      case SettingKind::Switch:
        EXPECT_NE(s.state, nullptr) << s.item;
        EXPECT_GT(s.switchBoxLeft, 0) << s.item;
        [[fallthrough]];
      case SettingKind::NodeAddresses:
        EXPECT_NE(s.field, nullptr) << s.item;
        break;
      case SettingKind::Number:
        EXPECT_GT(s.max, 0) << s.item;
        [[fallthrough]];
      case SettingKind::Path:
        ASSERT_NE(s.field, nullptr) << s.item;
        EXPECT_GT(s.ValueWidth(), 0u) << s.item;
        EXPECT_EQ(s.ValueWidth() + s.keyword.size() + 1, (SettingsRecord().*(s.field)).Width()) << s.item;
        break;
      case SettingKind::ArchiveStatements:
        EXPECT_EQ(s.field, nullptr);
        break;
    }
    EXPECT_GE(s.helpPage, s.kind == SettingKind::ArchiveStatements ? 0 : 1) << s.item;
  }
}

// The control-file reader tests a line against every keyword and relies on no
// keyword beginning another one.
TEST(SettingsCatalogueTest, NoKeywordBeginsAnother) {
  std::vector<std::string> keywords = {"ARCHIVER", "BOSSNODE", "PACKERS"};
  for (const Setting& s : kSettings) {
    if (!s.keyword.empty()) keywords.emplace_back(s.keyword);
  }
  for (int i = 1; i <= kArchivers; ++i) keywords.emplace_back(kArchiverCatalogue[i].keyword);
  for (const std::string& a : keywords) {
    for (const std::string& b : keywords) {
      if (&a == &b) continue;
      EXPECT_NE(b.rfind(a, 0), 0u) << a << " begins " << b;
    }
  }
}

TEST(SettingsCatalogueTest, SettingsTheMailerLooksAfter) {
  struct Case {
    int item;
    std::int16_t mailer;
    bool belongs;
  };
  for (const Case& c : {Case{kOutboundPathItem, kFrontDoor, true}, Case{kOutboundPathItem, kBinkley, false},
                        Case{kOutboundPathItem, kDBridge, false}, Case{kPacketSizeItem, kBinkley, true},
                        Case{kPacketSizeItem, kFrontDoor, false}, Case{kPacketSizeItem, kDBridge, false},
                        Case{kPacketPathItem, kFrontDoor, false}, Case{kPacketPathItem, kBinkley, false},
                        Case{kLockItem, kFrontDoor, false}, Case{kPacketSizeItem, 0, false}}) {
    EXPECT_EQ(BelongsToMailer(SettingOfItem(c.item), c.mailer), c.belongs) << c.item << " " << c.mailer;
  }
}

// A row added to the catalogue must also find its place in the control file:
// every setting with a line is written and read back.
TEST(SettingsCatalogueTest, EverySettingIsWrittenAndReadBack) {
  for (const Setting& s : kSettings) {
    if (!s.field) continue;
    SCOPED_TRACE(s.item);
    SettingsRecord r;
    r.BlankTextFields();
    std::string line;
    if (s.kind == SettingKind::Switch) {
      r.*(s.state) = kYes;
      line = std::string(s.keyword);
    } else {
      line = std::string(s.keyword) + " 1";
      (r.*(s.field)).Assign(line);
    }
    const std::string file = FormatControlFile(r);
    EXPECT_NE(file.find("\r\n" + line + "\r\n"), std::string::npos) << file;
    SettingsRecord back;
    ParseControlFile(file, back);
    EXPECT_EQ(TrimRight((back.*(s.field)).Text()), line);
    if (s.state) {
      EXPECT_EQ(back.*(s.state), kYes);
    }
  }
}

}  // namespace
}  // namespace nv
