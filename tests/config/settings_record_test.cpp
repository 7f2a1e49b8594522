#include "config/settings_record.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "config/settings_catalogue.h"
#include "support/record_invariants.h"

namespace nv {
namespace {

// The number of members of an aggregate: the most initializers its braces
// take, each of them one that turns into any type.
struct AnyMember {
  template <class T>
  operator T() const;  // never called: only its type is asked
};

template <class T, std::size_t... I>
constexpr bool TakesInitializers(std::index_sequence<I...>) {
  return requires { T{((void)I, AnyMember{})...}; };
}

template <class T, std::size_t N = 0>
constexpr std::size_t MemberCount() {
  if constexpr (TakesInitializers<T>(std::make_index_sequence<N + 1>{})) {
    return MemberCount<T, N + 1>();
  } else {
    return N;
  }
}

// A member added to the record and not to ForEachMember would be missed by
// blanking and by every check and dump that goes through the list.
TEST(SettingsRecordTest, ForEachMemberNamesEveryMemberOnce) {
  static_assert(std::is_aggregate_v<SettingsRecord>);
  SettingsRecord r;
  std::set<const void*> places;
  std::set<std::string> names;
  std::size_t visits = 0;
  ForEachMember(r, [&](std::string_view name, auto& member) {
    ++visits;
    EXPECT_TRUE(places.insert(&member).second) << name << " twice";
    EXPECT_TRUE(names.insert(std::string(name)).second) << name << " twice";
  });
  EXPECT_EQ(visits, MemberCount<SettingsRecord>()) << "a member of SettingsRecord is missing from ForEachMember";
  // Every setting's line and state is one of them.
  for (const Setting& s : kSettings) {
    if (s.field) {
      EXPECT_TRUE(places.count(&(r.*(s.field)))) << s.Name();
    }
    if (s.state) {
      EXPECT_TRUE(places.count(&(r.*(s.state)))) << s.Name();
    }
  }
}

TEST(TextFieldTest, AssignCutsOrPads) {
  TextField f(8);
  f.Assign("LOG");
  EXPECT_EQ(f.Text(), "LOG     ");
  f.Assign("BOSSNODE and more");
  EXPECT_EQ(f.Text(), "BOSSNODE");
  f.Assign("");
  EXPECT_EQ(f.Text(), std::string(8, ' '));
}

TEST(TextFieldTest, OnlyBlanksIsNotSet) {
  TextField f(6);
  EXPECT_FALSE(f.IsSet());
  f.Assign("     x");
  EXPECT_TRUE(f.IsSet());
  f.Assign("\t");  // a tab is not a blank
  EXPECT_TRUE(f.IsSet());
  f.Clear();
  EXPECT_FALSE(f.IsSet());
}

TEST(TextFieldTest, ValueAreaAndKeepingTheKeywordArea) {
  TextField f(14);  // POINTNET, k = 8: value area 10..14
  f.Assign("pointnet 42");
  EXPECT_EQ(f.ValueArea(8), "42   ");
  f.StoreValueArea(8, "123");
  EXPECT_EQ(f.Text(), "pointnet 123  ");
  f.StoreValueArea(8, "1234567");  // cut at the width
  EXPECT_EQ(f.Text(), "pointnet 12345");
  TextField blank(14);
  blank.StoreValueArea(8, "7");  // set while blank: blanks where the keyword belongs
  EXPECT_EQ(blank.Text(), "         7    ");
  EXPECT_TRUE(blank.IsSet());
  blank.StampKeyword("POINTNET");
  EXPECT_EQ(blank.Text(), "POINTNET 7    ");
}

TEST(SettingsRecordTest, BlankingLeavesThePackersAlone) {
  SettingsRecord r;
  r.LogPath.Assign("LOGPATH C:\\LOG");
  r.ArcCommands[7].Assign("ZOO x");
  r.Packers[1].Assign("PKT");
  r.PackerCount = 1;
  r.BlankTextFields();
  EXPECT_FALSE(r.LogPath.IsSet());
  EXPECT_FALSE(r.ArcCommands[7].IsSet());
  EXPECT_EQ(r.PackerCount, 1);
  EXPECT_TRUE(r.Packers[1].IsSet());
}

TEST(SettingsRecordTest, BlankingClearsEveryTextFieldButThePackers) {
  SettingsRecord r;
  test::ForEachTextField(r, [](const std::string& name, TextField& f) { f.Assign(name); });
  r.PackerCount = 3;
  r.BlankTextFields();
  test::ForEachTextField(r, [](const std::string& name, const TextField& f) {
    EXPECT_EQ(f.IsSet(), name.starts_with("Packers ")) << name;
  });
  EXPECT_EQ(r.PackerCount, 3);
}

TEST(SettingsRecordTest, FieldWidths) {
  SettingsRecord r;
  EXPECT_EQ(r.NodeLine.Width(), 255u);
  EXPECT_EQ(r.LockLine.Width(), 4u);
  EXPECT_EQ(r.Archiver.Width(), 25u);
  EXPECT_EQ(r.ZoneStripLine.Width(), 9u);
  EXPECT_EQ(r.ArcCommands[1].Width(), 30u);
  EXPECT_EQ(r.PointNet.Width(), 14u);
  EXPECT_EQ(r.BossNode.Width(), 8u);
  EXPECT_EQ(r.PacketSize.Width(), 16u);
  EXPECT_EQ(r.UseLogLine.Width(), 6u);
  EXPECT_EQ(r.OutboundPath.Width(), 50u);
  EXPECT_EQ(r.Packers[20].Width(), 35u);
}

TEST(SettingsRecordTest, StatesFollowTheLines) {
  SettingsRecord r;
  r.LockLine.Assign("LOCK");
  r.UseLogLine.Assign("USELOG");
  DeriveStates(r);
  EXPECT_EQ(r.LockState, kYes);
  EXPECT_EQ(r.ZoneStripState, kNo);
  EXPECT_EQ(r.UseLogState, kYes);
}

// Each switch of the catalogue, its line alone set: its state alone is Yes.
TEST(SettingsRecordTest, EverySwitchsStateFollowsItsLine) {
  for (const Setting& on : kSettings) {
    if (on.kind != SettingKind::Switch) continue;
    SettingsRecord r;
    (r.*(on.field)).Assign(on.keyword);
    DeriveStates(r);
    for (const Setting& s : kSettings) {
      if (s.state) {
        EXPECT_EQ(r.*(s.state), &s == &on ? kYes : kNo) << on.Name() << ": " << s.Name();
      }
    }
  }
}

TEST(AddressTableTest, ASlotIsUsedWhenItsSixteenBitSumIsNotZero) {
  NodeAddresses t;
  EXPECT_FALSE(IsSlotUsed(t, 1));
  t.Point[1] = 5;
  EXPECT_TRUE(IsSlotUsed(t, 1));
  t.Zone[2] = 1;
  t.Net[2] = -1;  // adds up to 0: empty
  EXPECT_FALSE(IsSlotUsed(t, 2));
  t.Zone[3] = 32767;
  t.Net[3] = 32767;
  t.Node[3] = 2;  // 65536 wraps to 0
  EXPECT_FALSE(IsSlotUsed(t, 3));
}

}  // namespace
}  // namespace nv
