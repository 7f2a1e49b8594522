#include "config/bbs_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace nv {
namespace {

// A record whose bytes before the tables are all 0xEE, so that reading from the
// wrong place shows.
std::string RecordWithNoise() { return std::string(kBbsRecordSize, '\xEE'); }

void PutLittleEndian(std::string& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

TEST(BbsConfigTest, FourTablesOfElevenNumbersAtTheirOffsets) {
  std::string rec = RecordWithNoise();
  for (int i = 0; i < 11; ++i) {
    PutLittleEndian(rec, 1333 + 2 * i, 0x0100 + i);  // zone of slot i+1
    PutLittleEndian(rec, 1355 + 2 * i, 0x0200 + i);
    PutLittleEndian(rec, 1377 + 2 * i, 0x0300 + i);
    PutLittleEndian(rec, 1399 + 2 * i, 0x0400 + i);
  }
  const NodeAddresses t = ParseBbsConfig(rec);
  for (int slot = 1; slot <= 11; ++slot) {
    EXPECT_EQ(t.Zone[slot], 0x0100 + slot - 1) << slot;
    EXPECT_EQ(t.Net[slot], 0x0200 + slot - 1) << slot;
    EXPECT_EQ(t.Node[slot], 0x0300 + slot - 1) << slot;
    EXPECT_EQ(t.Point[slot], 0x0400 + slot - 1) << slot;
  }
  // The last two bytes of the record are the point of slot 11.
  EXPECT_EQ(static_cast<unsigned char>(rec[1420]), 0x04);
  EXPECT_EQ(t.Zone[0], 0);  // slot 0 is never filled
}

TEST(BbsConfigTest, NegativeNumbersAreTakenAsTheyAre) {
  std::string rec(kBbsRecordSize, '\0');
  PutLittleEndian(rec, 1333, 0xFFFF);
  PutLittleEndian(rec, 1355, 0x8000);
  PutLittleEndian(rec, 1377, 0x7FFF);
  PutLittleEndian(rec, 1399, 0xFF80);
  const NodeAddresses t = ParseBbsConfig(rec);
  EXPECT_EQ(t.Zone[1], -1);
  EXPECT_EQ(t.Net[1], -32768);
  EXPECT_EQ(t.Node[1], 32767);
  EXPECT_EQ(t.Point[1], -128);
}

TEST(BbsConfigTest, AShortFileGivesZeroForTheNumbersItDoesNotHold) {
  test::ScratchDir dir;
  std::string rec = test::QuickCfgBytes({{2, 280, 1, 0}, {2, 280, 2, 0}, {3, 0x1234, 4, 5}});
  rec.resize(1338);  // zones of slots 1 to 3; nothing more
  dir.Write("QUICKCFG.DAT", rec);
  DirectoryFileSystem files(dir.Path());
  NodeAddresses t;
  t.Net[1] = 99;  // overwritten, not left over
  ReadBbsConfig(files, t);
  EXPECT_EQ(t.Zone[1], 2);
  EXPECT_EQ(t.Zone[3], 3);
  EXPECT_EQ(t.Net[1], 0);
  EXPECT_EQ(t.Point[11], 0);

  // A number cut in half keeps its low byte.
  rec = test::QuickCfgBytes({{2, 280, 1, 0}, {2, 0x1234, 2, 0}});
  rec.resize(1358);
  dir.Write("QUICKCFG.DAT", rec);
  ReadBbsConfig(files, t);
  EXPECT_EQ(t.Net[1], 280);
  EXPECT_EQ(t.Net[2], 0x34);

  dir.Write("QUICKCFG.DAT", "");
  ReadBbsConfig(files, t);
  EXPECT_FALSE(IsSlotUsed(t, 1));
}

TEST(BbsConfigTest, TheFileIsReadAfreshAtEveryCall) {
  test::ScratchDir dir;
  dir.Write("quickcfg.dat", test::QuickCfgBytes({{2, 280, 1, 0}}));
  DirectoryFileSystem files(dir.Path());
  NodeAddresses t;
  ReadBbsConfig(files, t);
  EXPECT_EQ(t.Node[1], 1);
  dir.Write("quickcfg.dat", test::QuickCfgBytes({{1, 100, 7, 3}}));
  ReadBbsConfig(files, t);
  EXPECT_EQ(t.Zone[1], 1);
  EXPECT_EQ(t.Node[1], 7);
  EXPECT_EQ(t.Point[1], 3);
}

TEST(BbsConfigTest, AMissingFileIsAFileErrorNamingIt) {
  test::ScratchDir dir;
  DirectoryFileSystem files(dir.Path());
  NodeAddresses t;
  try {
    ReadBbsConfig(files, t);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.File(), "quickcfg.dat");
  }
  EXPECT_TRUE(dir.List().empty());  // never created
}

// The writer of the tools lays the table out where the reader finds it: the
// same bytes as a record put together by hand, and back to the same table.
TEST(BbsConfigTest, FormattedRecordReadsBackAndMatchesTheLayout) {
  const std::vector<test::Address> addresses = {{2, 280, 1, 0}, {-32768, 32767, -1, 7}, {0, 0, 0, 0}, {1, 2, 3, 4}};
  NodeAddresses table;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const int slot = static_cast<int>(i) + 1;
    table.Zone[slot] = static_cast<std::int16_t>(addresses[i].zone);
    table.Net[slot] = static_cast<std::int16_t>(addresses[i].net);
    table.Node[slot] = static_cast<std::int16_t>(addresses[i].node);
    table.Point[slot] = static_cast<std::int16_t>(addresses[i].point);
  }
  const std::string record = FormatBbsConfig(table);
  EXPECT_EQ(record, test::QuickCfgBytes(addresses));
  const NodeAddresses back = ParseBbsConfig(record);
  EXPECT_EQ(back.Zone, table.Zone);
  EXPECT_EQ(back.Net, table.Net);
  EXPECT_EQ(back.Node, table.Node);
  EXPECT_EQ(back.Point, table.Point);
}

}  // namespace
}  // namespace nv
