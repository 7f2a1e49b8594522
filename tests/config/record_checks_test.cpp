// The tests' and fuzz targets' own checks of a settings record: they must see
// a fault in any member, a setting added later included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings_catalogue.h"
#include "support/record_invariants.h"

namespace nv {
namespace {

TEST(RecordChecksTest, AFaultInAnyMemberIsNamed) {
  EXPECT_EQ(test::RecordInvariantFault(SettingsRecord()), "");
  const std::vector<std::string> names = test::TextFieldNames();
  for (std::size_t k = 0; k < names.size(); ++k) {
    SettingsRecord r;
    TextField& field = test::NthTextField(r, k);
    const std::size_t width = field.Width();
    field = TextField(width + 1);
    EXPECT_EQ(test::RecordInvariantFault(r), names[k] + " is " + std::to_string(width + 1) +
                                                 " characters wide, not " + std::to_string(width));
  }
  for (const Setting& s : kSettings) {
    if (!s.state) continue;
    SettingsRecord r;
    r.*(s.state) = 3;
    const std::string fault = test::RecordInvariantFault(r);  // "LockState is 3"
    EXPECT_TRUE(fault.starts_with(s.Name()) && fault.ends_with("State is 3")) << s.Name() << ": " << fault;
  }
  for (std::int16_t count : {std::int16_t{-1}, std::int16_t{kMaxPackers + 1}}) {
    SettingsRecord r;
    r.PackerCount = count;
    EXPECT_EQ(test::RecordInvariantFault(r), "PackerCount is " + std::to_string(count));
  }
}

// What a Save carries: every text field but a switch's line (its state is
// written instead), the states, the count and the packers in use; not the
// addresses, which a Save reads afresh.
TEST(RecordChecksTest, ASaveMustCarryEverySettingItWrites) {
  SettingsRecord base;
  base.PackerCount = 2;
  const std::vector<std::string> names = test::TextFieldNames();
  for (std::size_t k = 0; k < names.size(); ++k) {
    SettingsRecord r = base;
    TextField& field = test::NthTextField(r, k);
    field.Assign("X");
    const bool switchLine = test::SwitchOf(r, &field) != nullptr;
    const bool unusedPacker = names[k].starts_with("Packers ") && std::stoi(names[k].substr(8)) > base.PackerCount;
    EXPECT_EQ(test::SameSavedSettings(base, r), switchLine || unusedPacker) << names[k];
  }
  for (const Setting& s : kSettings) {
    if (!s.state) continue;
    SettingsRecord r = base;
    r.*(s.state) = kYes;
    EXPECT_FALSE(test::SameSavedSettings(base, r)) << s.Name();
  }
  SettingsRecord more = base;
  more.PackerCount = 3;
  EXPECT_FALSE(test::SameSavedSettings(base, more));
  SettingsRecord addresses = base;
  addresses.AddressTable.Zone[1] = 2;
  EXPECT_TRUE(test::SameSavedSettings(base, addresses));
}

}  // namespace
}  // namespace nv
