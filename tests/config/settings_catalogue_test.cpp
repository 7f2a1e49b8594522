#include "config/settings_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/control_file.h"
#include "config/text_field.h"
#include "support/record_invariants.h"
#include "tools/help_source.h"

namespace nv {
namespace {

TEST(SettingsCatalogueTest, RowsAreTheMenuItemsInOrder) {
  const int count = static_cast<int>(kSettings.size());
  for (int item = 1; item <= count; ++item) {
    const Setting& s = SettingOfItem(item);
    EXPECT_EQ(s.item, item);
    EXPECT_EQ(s.menuText.size(), 20u) << item;
    EXPECT_EQ(s.menuText.front(), ' ') << item;
  }
  EXPECT_THROW(SettingOfItem(0), std::out_of_range);
  EXPECT_THROW(SettingOfItem(count + 1), std::out_of_range);
}

// Tests and code name a setting, never count to it: the name leads to the
// same row wherever the row stands.
TEST(SettingsCatalogueTest, ASettingIsFoundByItsNameAndItsKeyword) {
  std::set<std::string_view> names;
  for (const Setting& s : kSettings) {
    EXPECT_TRUE(names.insert(s.Name()).second) << s.Name() << " twice";
    EXPECT_EQ(&SettingNamed(s.Name()), &s);
    EXPECT_EQ(ItemNamed(s.Name()), s.item);
    EXPECT_EQ(SettingOfKeyword(s.keyword), s.field ? &s : nullptr) << s.Name();
  }
  struct Case {
    int item;
    const char* name;
  };
  for (const Case& c : {Case{kNodeItem, "Node"}, Case{kLockItem, "Lock"}, Case{kPointNetItem, "PointNet"},
                        Case{kKdpPathItem, "Kdp-Path"}, Case{kLogPathItem, "LogPath"},
                        Case{kQuickBBSPathItem, "QuickBBSPath"}}) {
    EXPECT_EQ(SettingOfItem(c.item).Name(), c.name);
  }
  EXPECT_THROW(SettingNamed("Log"), std::out_of_range);
  EXPECT_THROW(SettingNamed(" LogPath"), std::out_of_range);
  EXPECT_THROW(SettingNamed("LOGPATH"), std::out_of_range);
  for (std::string_view keyword : {"ARCHIVER", "BOSSNODE", "LOG", ""}) EXPECT_EQ(SettingOfKeyword(keyword), nullptr);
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
  std::vector<std::string> keywords = {std::string(kPackersKeyword)};
  for (const KeywordLine& line : kOtherKeywordLines) keywords.emplace_back(line.keyword);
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

// The help page of each setting is its own, titled with the setting's name in
// the help source ("@page 11 LogPath").
TEST(SettingsCatalogueTest, EverySettingsHelpPageIsTitledWithItsName) {
  std::ifstream in(std::string(NVMAN_SOURCE_DIR) + "/help/nv_man.txt", std::ios::binary);
  std::map<int, std::string> titles;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string marker, title;
    int page = 0;
    if (words >> marker >> page && marker == "@page") {
      std::getline(words >> std::ws, title);
      titles[page] = title;
    }
  }
  ASSERT_EQ(titles.size(), static_cast<std::size_t>(kHelpPageCount));
  std::set<int> pages;
  for (const Setting& s : kSettings) {
    if (s.kind == SettingKind::ArchiveStatements) continue;  // its own screens have the pages
    EXPECT_TRUE(pages.insert(s.helpPage).second) << s.Name() << ": page " << s.helpPage << " twice";
    ASSERT_TRUE(titles.count(s.helpPage)) << s.Name() << ": no page " << s.helpPage;
    EXPECT_TRUE(titles[s.helpPage].starts_with(s.Name()))
        << s.Name() << ": page " << s.helpPage << " is \"" << titles[s.helpPage] << "\"";
  }
}

// The writer lays out every setting's line once, and every line beside them once.
TEST(SettingsCatalogueTest, TheWriterHasAPlaceForEverySettingsLine) {
  std::map<int, int> settings;
  std::map<WrittenLine::Kind, int> others;
  for (const WrittenLine& line : WrittenLines()) {
    if (line.kind == WrittenLine::Kind::Setting) {
      ++settings[line.item];
    } else {
      ++others[line.kind];
    }
  }
  for (const Setting& s : kSettings) {
    EXPECT_EQ(settings[s.item], s.field ? 1 : 0) << s.Name();
    settings.erase(s.item);
  }
  EXPECT_TRUE(settings.empty()) << "a line of item " << settings.begin()->first << ", which is no setting";
  using K = WrittenLine::Kind;
  EXPECT_EQ(others, (std::map<K, int>{{K::Header, 1}, {K::Archiver, 1}, {K::ArcCommands, 1}, {K::BossNode, 1},
                                      {K::Packers, 1}}));
}

// The keyword line of a text field of the record: the catalogue's row, the
// archivers' unpack lines and the other keyword lines; empty for none.
std::string KeywordOf(const SettingsRecord& r, const TextField& f) {
  for (const Setting& s : kSettings) {
    if (s.field && &(r.*(s.field)) == &f) return std::string(s.keyword);
  }
  for (const KeywordLine& line : kOtherKeywordLines) {
    if (&(r.*(line.field)) == &f) return std::string(line.keyword);
  }
  for (int i = 1; i <= kArchivers; ++i) {
    if (&r.ArcCommands[i] == &f) return std::string(TrimRight(kArchiverCatalogue[i].keyword));
  }
  return {};
}

// Every text field of the record, set alone, is written by the writer and read
// back into the same field: a field that no table knows is never saved.
TEST(SettingsCatalogueTest, EveryTextFieldOfTheRecordIsSavedAndReadBack) {
  const std::vector<std::string> names = test::TextFieldNames();
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    if (name.starts_with("Packers ")) continue;  // the PACKERS block's, below
    SCOPED_TRACE(name);
    SettingsRecord r;
    TextField& field = test::NthTextField(r, k);
    const std::string keyword = KeywordOf(r, field);
    ASSERT_FALSE(keyword.empty()) << "no keyword line is read into it";
    std::string line = keyword;
    if (const Setting* sw = test::SwitchOf(r, &field)) {
      r.*(sw->state) = kYes;  // a switch is written from its state
    } else {
      field.Assign(keyword + " 1");
      line = TrimRight(field.Text());
    }
    const std::string file = FormatControlFile(r);
    EXPECT_NE(file.find("\r\n" + line), std::string::npos) << file;
    SettingsRecord back;
    ParseControlFile(file, back);
    for (std::size_t other = 0; other < names.size(); ++other) {
      if (names[other].starts_with("Packers ")) continue;
      EXPECT_EQ(TrimRight(test::NthTextField(back, other).Text()), other == k ? line : "") << names[other];
    }
  }
  SettingsRecord r;
  r.Packers[1].Assign("ZIP 1:2/3");
  r.PackerCount = 1;
  SettingsRecord back;
  ParseControlFile(FormatControlFile(r), back);
  EXPECT_EQ(back.PackerCount, 1);
  EXPECT_EQ(back.Packers[1], r.Packers[1]);
}

}  // namespace
}  // namespace nv
