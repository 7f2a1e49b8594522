/*
 * Takes a setting typed on the command line through its three steps: the argument is split into
 * name, operator and value, the name is looked up in the catalogue, and the value is either
 * applied to a settings record or refused in words. An empty string from ApplySet means the value
 * was taken; other text is the reason it was not. The cases are mostly tables run in a loop, with
 * the typed text in the failure message to tell the rows apart. Records are built from control
 * file text in memory, so no file is needed.
 */
#include "shell/script_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/control_file.h"
#include "config/nvm_cfg.h"

namespace nv {
namespace {

// Joins the whole catalogue into one string, so a setting added, dropped, renamed or moved shows
// in a single comparison. Each pair ends in a blank, which is why the expected text does too.
TEST(ScriptSettingsTest, EverySettingInTheMenusOrderWithItsKeyword) {
  std::string listed;
  for (const NamedSetting& s : NamedSettings()) listed += s.name + "=" + s.keyword + " ";
  EXPECT_EQ(listed,
            "Node=NODE Lock=LOCK Archiver=ARCHIVER Packers/Endpackers=PACKERS Arc=ARC Arj=ARJ Lharc=LHARC Pak=PAK "
            "Pkpak=PKPAK Zip=ZIP Zoo=ZOO ZoneStrip=ZONESTRIP PointNet=POINTNET PacketPath=PACKETPATH "
            "PacketSize=PACKETSIZE Kdp-Path=KDP-PATH UseLog=USELOG LogPath=LOGPATH DupPath=DUPPATH MailPath=MAILPATH "
            "FilesPath=FILESPATH ArchivePath=ARCHIVEPATH OutboundPath=OUTBOUNDPATH QuickBBSPath=QUICKBBSPATH ");
}

TEST(ScriptSettingsTest, NamesAreTheMenusOrTheKeywordsInAnyCaseWithoutBlanks) {
  struct Case {
    const char* typed;
    const char* found;  // nullptr: no setting
  };
  // A name matches whole, not by its beginning: "Log" and "LOGPATHS" both find nothing. Blanks are
  // dropped but hyphens count, so "Packet Size" is found and "KdpPath" is not. The packers list
  // answers to its full menu name or its keyword PACKERS, but not to ENDPACKERS, which is only the
  // second half of the name.
  const Case cases[] = {
      {"PacketSize", "PacketSize"},
      {"packetsize", "PacketSize"},
      {"PACKETSIZE", "PacketSize"},
      {"Packet Size", "PacketSize"},
      {"Kdp-Path", "Kdp-Path"},
      {"kdp-path", "Kdp-Path"},
      {"KDP-PATH", "Kdp-Path"},
      {"QuickBBSPath", "QuickBBSPath"},
      {"Packers", "Packers/Endpackers"},
      {"packers/endpackers", "Packers/Endpackers"},
      {"zip", "Zip"},
      {"LHARC", "Lharc"},
      {"archiver", "Archiver"},
      {"node", "Node"},
      {" Lock ", "Lock"},
      {"KdpPath", nullptr},
      {"Packer", nullptr},
      {"LOGPATHS", nullptr},
      {"Log", nullptr},
      {"Archive Statements", nullptr},
      {"Arc Commands", nullptr},
      {"BOSSNODE", nullptr},
      {"ENDPACKERS", nullptr},
      {"", nullptr},
      {"   ", nullptr},
  };
  for (const Case& c : cases) {
    const NamedSetting* s = FindSetting(c.typed);
    if (c.found == nullptr) {
      // The message is built only when the expectation fails, and then s is not null, so reading
      // s->name here is sound.
      EXPECT_EQ(s, nullptr) << "'" << c.typed << "' found " << s->name;
    } else {
      // ASSERT rather than EXPECT, because the next line reads through the pointer.
      ASSERT_NE(s, nullptr) << "'" << c.typed << "'";
      EXPECT_EQ(s->name, c.found) << "'" << c.typed << "'";
    }
  }
}

TEST(ScriptSettingsTest, ASetArgumentIsANameAnOperatorAndAValue) {
  struct Case {
    const char* typed;
    const char* name;
    SetOp op;
    const char* value;
  };
  // The first '=' splits the argument, so "Archiver=a=b" keeps "a=b" as its value. A '+' or '-'
  // counts as part of the operator only when it stands right before that '=', which leaves the
  // hyphen of "Kdp-Path=" in the name. The name is not looked up at this step: "=x" parses with an
  // empty one.
  const Case cases[] = {
      {"LogPath=C:\\LOG", "LogPath", SetOp::Assign, "C:\\LOG"},
      {"LogPath=", "LogPath", SetOp::Assign, ""},
      {"Packers+=ZIP 2:280/1", "Packers", SetOp::Add, "ZIP 2:280/1"},
      {"Packers-=2", "Packers", SetOp::Remove, "2"},
      {"Archiver=a=b", "Archiver", SetOp::Assign, "a=b"},
      {"Kdp-Path=C:\\K", "Kdp-Path", SetOp::Assign, "C:\\K"},
      {"=x", "", SetOp::Assign, "x"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<SetArgument> a = ParseSetArgument(c.typed, error);
    ASSERT_TRUE(a) << c.typed;
    EXPECT_EQ(a->name, c.name) << c.typed;
    EXPECT_EQ(a->op, c.op) << c.typed;
    EXPECT_EQ(a->value, c.value) << c.typed;
  }
  std::string error;
  // Without an '=' there is no operator, so the result is empty and the reason is in error.
  EXPECT_FALSE(ParseSetArgument("LogPath", error));
  EXPECT_EQ(error, "option '--set' takes NAME=VALUE, not 'LogPath'");
  EXPECT_FALSE(ParseSetArgument("\x1b[2J", error));
  // As typed: whoever writes the message out makes it printable.
  EXPECT_EQ(error, "option '--set' takes NAME=VALUE, not '\x1B[2J'");
}

TEST(ScriptSettingsTest, TheCharactersOfAFieldInWords) {
  EXPECT_EQ(DescribeCharacters(CharactersOf(*FindSetting("LogPath"))), "digits, letters, ':' and '\\'");
  EXPECT_EQ(DescribeCharacters(CharactersOf(*FindSetting("PointNet"))), "digits");
  EXPECT_EQ(DescribeCharacters(CharactersOf(*FindSetting("Zip"))), "digits, letters, blanks, '-', '/' and '\\'");
  EXPECT_EQ(DescribeCharacters(CharactersOf(*FindSetting("Packers"))),
            "digits, letters, ':', '.', blanks, '-', '/' and '\\'");
  // Digits and letters are summed up in a word only where the whole group is allowed; a few single
  // letters are listed one by one.
  EXPECT_EQ(DescribeCharacters("abc:"), "'a', 'b', 'c' and ':'");
}

// Each refusal names the rule the editor would refuse the value by.
TEST(ScriptSettingsTest, ARefusalNamesTheRule) {
  struct Case {
    // The same setting can be open under one mailer and closed under another, so each row names
    // its mailer.
    std::int16_t mailer;
    const char* name;
    SetOp op;
    std::string value;
    const char* why;
  };
  // One character more than the 42 that LogPath holds. The letter A is allowed there, so the
  // length is the only rule broken.
  const std::string fortyThree(43, 'A');
  // The numbers sit just past their limits: 32768 after 32767, 1000 after 999. The characters are
  // checked before the range, so "-1" is refused for its '-' and not for being below 0.
  const Case cases[] = {
      {kDBridge, "LogPath", SetOp::Assign, "C:\\LOG.TXT",
       "'.' cannot be typed there: it takes digits, letters, ':' and '\\'"},
      {kDBridge, "LogPath", SetOp::Assign, "C:\\MY LOG",
       "' ' cannot be typed there: it takes digits, letters, ':' and '\\'"},
      {kDBridge, "LogPath", SetOp::Assign, "\x1b",
       "'\x1B' cannot be typed there: it takes digits, letters, ':' and '\\'"},
      {kDBridge, "LogPath", SetOp::Assign, fortyThree, "43 characters are more than its 42 can hold"},
      {kDBridge, "MailPath", SetOp::Assign, "", "it may not be emptied (its editor puts the old value back)"},
      {kDBridge, "PointNet", SetOp::Assign, "32768", "'32768' lies outside 0 to 32767"},
      {kDBridge, "PacketSize", SetOp::Assign, "1000", "'1000' lies outside 0 to 999"},
      {kDBridge, "PacketSize", SetOp::Assign, "-1", "'-' cannot be typed there: it takes digits"},
      {kBinkley, "PacketSize", SetOp::Assign, "100",
       "Binkley looks after it itself (NVM.CFG names Binkley), so the settings menu opens nothing for it"},
      {kFrontDoor, "OutboundPath", SetOp::Assign, "C:\\OUT",
       "Front Door looks after it itself (NVM.CFG names Front Door), so the settings menu opens nothing for it"},
      {kDBridge, "Lock", SetOp::Assign, "on", "it takes yes or no, not 'on'"},
      {kDBridge, "Node", SetOp::Assign, "2:280/1",
       "the NODE line is built from the addresses in QUICKCFG.DAT at every Save; they are changed in the BBS's own "
       "configuration"},
      {kDBridge, "Archiver", SetOp::Assign, "pkzip -ex -9 -uu", "16 characters are more than its 15 can hold"},
      {kDBridge, "Zip", SetOp::Assign, "pkunzip:x",
       "':' cannot be typed there: it takes digits, letters, blanks, '-', '/' and '\\'"},
      {kDBridge, "Packers", SetOp::Add, "endpackers", "'endpackers' would end the PACKERS block"},
      {kDBridge, "Packers", SetOp::Remove, "4", "there is no packer '4' to delete: give its number, 1 to 3"},
      {kDBridge, "Packers", SetOp::Assign, "a,b_c",
       "entry 2: '_' cannot be typed there: it takes digits, letters, ':', "
       "'.', blanks, '-', '/' and '\\'"},
      {kDBridge, "LogPath", SetOp::Add, "x", "+= and -= are for the packers list; LogPath takes LogPath=VALUE"},
  };
  for (const Case& c : cases) {
    SettingsRecord record;
    // A fresh record for each row. Its three packers make "4" the first number past the end, hence
    // "1 to 3" in that refusal, and MAILPATH has a value that emptying it would lose.
    ParseControlFile("MAILPATH C:\\MAIL\r\nPACKERS\r\nA\r\nB\r\nC\r\nENDPACKERS\r\n", record);
    SettingsRecord before = record;
    const NamedSetting* s = FindSetting(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(ApplySet(record, c.mailer, *s, c.op, c.value), c.why) << c.name << "=" << c.value;
    // A refusal must leave nothing half done. For "a,b_c" the first entry is good and the second
    // is not, and the list must still be A, B, C afterwards. Comparing the formatted text covers
    // what a Save would write.
    EXPECT_EQ(FormatControlFile(record), FormatControlFile(before)) << c.name << ": a refused value changed the record";
  }
}

TEST(ScriptSettingsTest, AFullPackersListTakesNoMore) {
  SettingsRecord record;
  std::string twenty;
  // Builds "P0,P1,...,P19", exactly as many entries as the list holds.
  for (int i = 0; i < 20; ++i) {
    if (i > 0) twenty += ',';
    twenty += 'P' + std::to_string(i);
  }
  EXPECT_EQ(ApplySet(record, kDBridge, *FindSetting("Packers"), SetOp::Assign, twenty), "");
  EXPECT_EQ(record.PackerCount, 20);
  EXPECT_EQ(ApplySet(record, kDBridge, *FindSetting("Packers"), SetOp::Add, "ZIP 2:280/1"),
            "the list is full: it holds 20 packers, the most it can");
  // Assigning replaces the list, so it is the 21st entry of the new value that does not fit, not
  // the first one after the 20 already stored.
  EXPECT_EQ(ApplySet(record, kDBridge, *FindSetting("Packers"), SetOp::Assign, twenty + ",P20"),
            "entry 21: the list is full: it holds 20 packers, the most it can");
  // Still 20 after both refusals: neither the added packer nor the longer list got in.
  EXPECT_EQ(record.PackerCount, 20);
}

}  // namespace
}  // namespace nv
