// --apply FILE: a whole configuration in the form --list --json writes, set
// by the rules of --set and saved through the one Save; and the property
// that carries one board's settings to another: board A's JSON applied to
// board B gives the file a Save of A gives, or it is refused, for the reason
// --set gives for that value on B.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_out.h"
#include "shell/script.h"
#include "support/harness.h"
#include "support/memory_files.h"

namespace nv {
namespace {

struct Ran {
  int status;
  std::string out, err;
};

Ran Script(test::MemoryFiles& files, const ScriptRequest& request) {
  TextCollector out, err;
  const int status = RunScript(request, files, out, err, "data");
  return {status, out.Text(), err.Text()};
}

ScriptRequest Json() {
  ScriptRequest r;
  r.action = ScriptRequest::Action::List;
  r.json = true;
  return r;
}
ScriptRequest Print() {
  ScriptRequest r;
  r.action = ScriptRequest::Action::Set;  // with no --set: what a Save of the files as read writes
  r.print = true;
  return r;
}
ScriptRequest Apply(const std::string& text, bool print = false) {
  ScriptRequest r;
  r.action = ScriptRequest::Action::Apply;
  r.applyName = "board.json";
  r.applyText = text;
  r.print = print;
  return r;
}
ScriptRequest Set(const std::vector<std::string>& sets) {
  ScriptRequest r;
  r.action = ScriptRequest::Action::Set;
  r.sets = sets;
  return r;
}

std::string Ctl(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

void Board(test::MemoryFiles& files, const std::string& mailer, const std::string& ctl) {
  files.Put("QUICKCFG.DAT", test::QuickCfgBytes({{2, 280, 1, 0}, {2, 280, 2, 3}}));
  files.Put("NVM.CFG", mailer);
  if (!ctl.empty()) files.Put("norva.ctl", ctl);
}

// The Archiver line as its editors write it: the JSON does not carry the
// letter case of a keyword, and --apply writes the editors' own.
const std::string kHandWritten = Ctl({"; my board", "logpath c:\\log", "Archiver Pkzip /mex", "ZIP  pkunzip -o", "LOCK",
                                      "POINTNET 4401", "BOSSNODE", "PACKERS", "ZIP 2:280/9", "ENDPACKERS", "MAILPATH"});

TEST(ScriptApplyTest, ABoardsJsonMakesAnotherBoardItsTwin) {
  test::MemoryFiles a, b;
  Board(a, " 3 \r\n", kHandWritten);
  Board(b, " 3 \r\n", Ctl({"LOGPATH D:\\OTHER", "ZONESTRIP", "DUPPATH D:\\DUP", "PACKETSIZE 100"}));
  const Ran json = Script(a, Json());
  ASSERT_EQ(json.status, kScriptDone) << json.err;
  const Ran printed = Script(b, Apply(json.out, true));
  EXPECT_EQ(printed.status, kScriptDone) << printed.err;
  const Ran saveOfA = Script(a, Print());
  EXPECT_EQ(printed.out, saveOfA.out);
  EXPECT_EQ(b.Contents("norva.ctl"), Ctl({"LOGPATH D:\\OTHER", "ZONESTRIP", "DUPPATH D:\\DUP", "PACKETSIZE 100"}))
      << "--print writes nothing";
  const Ran applied = Script(b, Apply(json.out));
  EXPECT_EQ(applied.status, kScriptDone) << applied.err;
  EXPECT_EQ(b.Contents("norva.ctl"), saveOfA.out);
  // The bare MAILPATH came back bare: not set is another thing.
  EXPECT_NE(b.Contents("norva.ctl").find("\r\nMAILPATH\r\n"), std::string::npos);
  EXPECT_NE(json.out.find("\"keyword\": \"MAILPATH\""), std::string::npos);
  EXPECT_NE(json.out.find("\"bare\": true, \"value\": \"\"}"), std::string::npos) << json.out;
}

TEST(ScriptApplyTest, WhatIsWrongIsToldAndNothingSaved) {
  struct Case {
    const char* what;
    std::string json;
    std::vector<std::string> told;  // each a line of standard error
  };
  const Case cases[] = {
      {"values the editors refuse, a name that is none",
       R"({"settings": [{"name": "Lock", "value": "maybe"}, {"name": "Bogus", "value": "1"},
                        {"name": "PointNet", "value": "99999"}, {"name": "LogPath", "value": "C:\\\u00c9T"}]})",
       {"nvman: --apply Lock: it takes yes or no, not 'maybe'",
        "nvman: --apply PointNet: '99999' lies outside 0 to 32767",
        "nvman: --apply LogPath: '\xC3\x89' cannot be typed there: it takes digits, letters, ':' and '\\'",
        "nvman: nothing was saved"}},
      {"a setting the mailer looks after, changed", R"({"settings": [{"name": "OutboundPath", "value": "C:\\OUT"}]})",
       {"nvman: --apply OutboundPath: Front Door looks after it itself (NVM.CFG names Front Door), so the settings "
        "menu opens nothing for it"}},
      {"no JSON", "{\"settings\": [", {"nvman: --apply board.json: no JSON: the text ends where a value should be (line 1)"}},
      {"not the form of --list --json", "[1, 2]",
       {"nvman: --apply board.json: no \"settings\" list, as --list --json writes it"}},
      {"a value of the wrong kind", R"({"settings": [{"name": "LogPath", "value": 7}]})",
       {"nvman: --apply board.json: LogPath: its \"value\" is no string, list of strings or null"}},
      {"a packer that would end the block", R"({"settings": [{"name": "Packers", "value": ["ZIP 1", "endpackers"]}]})",
       {"nvman: --apply Packers/Endpackers: entry 2: 'endpackers' would end the PACKERS block"}},
      {"a control code never reaches the terminal", R"({"settings": [{"name": "Zip", "value": "\u001b[2J"}]})",
       {"nvman: --apply Zip: '\\x1B' cannot be typed there"}},
  };
  for (const Case& c : cases) {
    test::MemoryFiles files;
    Board(files, " 1 \r\n", kHandWritten);
    const Ran r = Script(files, Apply(c.json));
    EXPECT_EQ(r.status, kScriptRefused) << c.what;
    for (const std::string& line : c.told) EXPECT_NE(r.err.find(line), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err.find("Bogus") != std::string::npos, c.json.find("Bogus") != std::string::npos) << c.what;
    EXPECT_EQ(files.Contents("norva.ctl"), kHandWritten) << c.what;
    EXPECT_FALSE(files.Exists("norva.ctl.bak")) << c.what;
  }
}

// A setting the mailer looks after passes when it would not change; the
// NODE line and settings the file does not name stay as they are.
TEST(ScriptApplyTest, WhatDoesNotChangeIsLeftAlone) {
  test::MemoryFiles files;
  Board(files, " 1 \r\n", Ctl({"OUTBOUNDPATH C:\\OUT", "LOGPATH C:\\LOG"}));
  const Ran r = Script(files, Apply(R"({"settings": [{"name": "OutboundPath", "value": "C:\\OUT"},
                                                  {"name": "Node", "value": "1:1/1"},
                                                  {"keyword": "DUPPATH", "value": "C:\\DUP"}]})"));
  EXPECT_EQ(r.status, kScriptDone) << r.err;
  const std::string saved = files.Contents("norva.ctl");
  for (const char* line : {"NODE 2:280/1 280/2.3\r\n", "LOGPATH C:\\LOG\r\n", "DUPPATH C:\\DUP\r\n",
                           "OUTBOUNDPATH C:\\OUT\r\n"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
  }
}

// ---- boards made at random, by the editors' own rules ----

std::string Pick(std::mt19937& random, const std::vector<std::string>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

// A board: a mailer, a hand-written start, then a few changes made as --set makes them.
void RandomBoard(std::mt19937& random, test::MemoryFiles& files) {
  Board(files, Pick(random, {" 1 \r\n", " 2 \r\n", " 3 \r\n"}),
        Pick(random, {std::string(), kHandWritten, Ctl({"OUTBOUNDPATH C:\\OUT", "PACKETSIZE 250", "USELOG"}),
                      Ctl({"FILESPATH", "ZOO zoo x", "Archiver"})}));
  const std::vector<std::string> changes = {
      "Lock=yes",          "Lock=no",          "ZoneStrip=yes",        "UseLog=no",
      "PointNet=12",       "PointNet=",        "PointNet=000",         "PacketSize=999",
      "PacketSize=",       "LogPath=C:\\L",    "LogPath=",             "DupPath=d:\\dup",
      "MailPath=M:\\",     "FilesPath=F:\\",   "OutboundPath=C:\\OUT", "OutboundPath=O:\\X",
      "QuickBBSPath=Q:\\", "Kdp-Path=K:\\",    "PacketPath=P:\\",      "ArchivePath=A:\\",
      "Archiver=Zip",      "Archiver=Arj",     "Archiver=my own",      "Archiver=",
      "Zip=pkunzip -o",    "Arc=",             "Zoo= zoo e",           "Packers=ZIP 2:280/9,ARJ 2:280/8",
      "Packers+=ARC 1:1/1", "Packers-=1",      "Packers=",
  };
  const int count = std::uniform_int_distribution<int>(0, 8)(random);
  for (int i = 0; i < count; ++i) (void)Script(files, Set({Pick(random, changes)}));
}

TEST(ScriptApplyTest, ABoardsJsonAppliedToAnotherGivesASaveOfItOrIsRefusedAsSetWouldBe) {
  std::mt19937 random(30);
  int twins = 0, refused = 0;
  for (int round = 0; round < 300; ++round) {
    test::MemoryFiles a, b;
    RandomBoard(random, a);
    RandomBoard(random, b);
    const std::string where = "round " + std::to_string(round);
    const std::optional<std::string> before =
        b.Exists("norva.ctl") ? std::optional(b.Contents("norva.ctl")) : std::nullopt;
    const Ran json = Script(a, Json());
    ASSERT_EQ(json.status, kScriptDone) << where << json.err;
    const Ran applied = Script(b, Apply(json.out));
    if (applied.status == kScriptDone) {
      ++twins;
      EXPECT_EQ(b.Contents("norva.ctl"), Script(a, Print()).out) << where;
      continue;
    }
    ++refused;
    ASSERT_EQ(applied.status, kScriptRefused) << where << applied.err;
    EXPECT_EQ(b.Exists("norva.ctl") ? std::optional(b.Contents("norva.ctl")) : std::nullopt, before) << where;
    // Each refusal is the one --set gives for A's value on B.
    std::istringstream lines(applied.err);
    for (std::string line; std::getline(lines, line);) {
      if (line == "nvman: nothing was saved") continue;
      ASSERT_EQ(line.rfind("nvman: --apply ", 0), 0u) << where << line;
      const std::string rest = line.substr(15);
      const std::string name = rest.substr(0, rest.find(": "));
      ScriptRequest get;
      get.action = ScriptRequest::Action::Get;
      get.name = name;
      std::string value = Script(a, get).out;
      for (char& c : value) c = c == '\n' ? ',' : c;
      if (!value.empty()) value.pop_back();
      test::MemoryFiles again;
      for (const char* file : {"QUICKCFG.DAT", "NVM.CFG", "norva.ctl"}) {
        if (b.Exists(file)) again.Put(file, b.Contents(file));
      }
      const Ran set = Script(again, Set({name + "=" + value}));
      EXPECT_EQ(set.err.rfind("nvman: --set " + rest + "\n", 0), 0u) << where << "\n" << line << "\n" << set.err;
    }
  }
  // Both ways are walked.
  EXPECT_GT(twins, 50);
  EXPECT_GT(refused, 20);
}

}  // namespace
}  // namespace nv
