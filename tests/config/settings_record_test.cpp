#include "config/settings_record.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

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
  r.DeriveStates();
  EXPECT_EQ(r.LockState, kYes);
  EXPECT_EQ(r.ZoneStripState, kNo);
  EXPECT_EQ(r.UseLogState, kYes);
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
