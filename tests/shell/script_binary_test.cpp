// The program itself with --list, --get, --set and --check: no terminal, the
// lock a session takes, JSON a JSON reader reads, the exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "posix/edit_lock.h"
#include "support/directory_picture.h"
#include "support/harness.h"
#include "support/run_binary.h"

namespace nv {
namespace {

const std::string kCtl = "LOGPATH C:\\LOG\r\nPACKERS\r\nZIP 2:280/9\r\nENDPACKERS\r\n";

void GiveBoard(const test::ScratchDir& dir) {
  dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({{2, 280, 1, 0}}));
  dir.Write("NVM.CFG", " 3 \r\n");
  dir.Write("norva.ctl", kCtl);
}

test::BinaryRun Nvman(const test::ScratchDir& dir, const std::vector<std::string>& args) {
  return test::RunBinary(NVMAN_BINARY_DIR "/nvman", args, dir.Path());
}

// A second copy is refused as a session is, and the readers need no lock.
TEST(ScriptBinaryTest, SetKeepsToTheLockOfTheDirectory) {
  test::ScratchDir dir;
  GiveBoard(dir);
  {
    const EditLock held(dir.Path(), "norva.ctl");
    ASSERT_TRUE(held.Held());
    const test::BinaryRun second = Nvman(dir, {"--set", "LogPath=D:\\LOG"});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err.rfind("nvman: the control file of this directory is already being edited by process " +
                                   std::to_string(::getpid()),
                               0),
              0u)
        << second.err;
    EXPECT_EQ(dir.Read("norva.ctl"), kCtl);
    EXPECT_FALSE(dir.Has("norva.ctl.bak"));
    for (const std::vector<std::string>& reader :
         {std::vector<std::string>{"--get", "LogPath"}, {"--list"}, {"--set", "LogPath=D:\\LOG", "--print"}}) {
      EXPECT_EQ(Nvman(dir, reader).status, 0) << reader.front();
    }
  }
  const test::BinaryRun alone = Nvman(dir, {"--set", "LogPath=D:\\LOG"});
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(Nvman(dir, {"--get", "logpath"}).out, "D:\\LOG\n");
  EXPECT_EQ(dir.Read("norva.ctl.bak"), kCtl);
  EXPECT_EQ(dir.List(),
            (std::vector<std::string>{"NVM.CFG", "QUICKCFG.DAT", "norva.ctl", "norva.ctl.bak"}));
}

// Each option leaves the directory as found (names, bytes, modes, owners and
// times, its own included), but for what --set saves: the control file and
// its backup. A refused --set writes nothing; no lock file stays.
TEST(ScriptBinaryTest, EveryOptionLeavesTheDirectoryAsFound) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool saves;
  };
  const Case cases[] = {
      {{"--set", "LogPath=D:\\LOG"}, 0, true},
      {{"--set", "PointNet=99999"}, 2, false},
      {{"--set", "LogPath=D:\\LOG", "--print"}, 0, false},
      {{"--list"}, 0, false},
      {{"--get", "LogPath"}, 0, false},
      {{"--check"}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    test::ScratchDir dir;
    GiveBoard(dir);
    dir.Write("FILES.BBS", "the board's own\r\n");
    ::chmod((dir.Path() / "norva.ctl").c_str(), 0640);
    const test::DirectoryPicture before = test::PictureOf(dir.Path());
    const test::BinaryRun r = Nvman(dir, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    std::set<std::string> changed;
    if (c.saves) changed = {"norva.ctl", "norva.ctl.bak"};
    EXPECT_EQ(test::Differences(before, test::PictureOf(dir.Path()), changed), "");
    EXPECT_EQ(dir.Has("norva.ctl.bak"), c.saves);
  }
}

TEST(ScriptBinaryTest, TheExitStatusesWithoutATerminal) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* errStart;
  };
  const Case cases[] = {
      {{"--get", "LogPath"}, 0, "C:\\LOG\n", ""},
      {{"--get", "DupPath"}, 3, "", ""},
      {{"--get", "Dup"}, 2, "", "nvman: --get 'Dup': no setting of that name; the settings are Node, Lock,"},
      {{"--set", "PointNet=99999"}, 2, "", "nvman: --set PointNet: '99999' lies outside 0 to 32767\n"},
      {{"--set", "Path=1"}, 2, "", "nvman: --set 'Path': no setting of that name"},
      {{"--set", "LogPath"}, 2, "", "nvman: option '--set' takes NAME=VALUE, not 'LogPath'; nvman --help lists"},
      {{"--get", "LogPath", "M"}, 2, "", "nvman: 'M': --list, --get, --set, --apply and --check take no other words"},
      {{"--ch"}, 2, "", "nvman: option '--ch' is ambiguous: it may be --charset, --check; nvman --help"},
      {{"--apply", "none.json"}, 1, "", "nvman: 'none.json' could not be read (No such file or directory)\n"},
      {{"--check"}, 3, "", "nvman: a Save writes the header line first"},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    GiveBoard(dir);
    const test::BinaryRun r = Nvman(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args.front() << " " << c.args.back() << ": " << r.err;
    EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out) << c.args.back();
    EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << c.args.back() << ": " << r.err;
    EXPECT_EQ(dir.Read("norva.ctl"), kCtl) << c.args.back();
  }
}

// One board's settings carried to another through a pipe: the second board's
// file is then what a Save of the first writes.
TEST(ScriptBinaryTest, ApplyTakesTheJsonOfAnotherBoardFromAPipe) {
  test::ScratchDir one, two;
  GiveBoard(one);
  GiveBoard(two);
  one.Write("norva.ctl", "LOGPATH D:\\ONE\r\nLOCK\r\nMAILPATH\r\nPACKERS\r\nARJ 2:280/7\r\nENDPACKERS\r\n");
  const std::string nvman = NVMAN_BINARY_DIR "/nvman";
  const test::BinaryRun applied = test::RunBinary(
      "/bin/sh", {"-c", "\"$0\" -d \"$1\" --list --json | \"$0\" --apply -", nvman, one.Path().string()}, two.Path());
  EXPECT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(two.Read("norva.ctl"), Nvman(one, {"--print"}).out);
  EXPECT_EQ(two.Read("norva.ctl.bak"), kCtl);
}

// A closed standard stream is not taken by a file the program opens: the
// report of a --set goes nowhere rather than into the lock file, and a value
// that cannot be printed is told.
TEST(ScriptBinaryTest, AClosedStreamTakesNoFile) {
  test::ScratchDir dir;
  GiveBoard(dir);
  dir.Write("norva.ctl", "; mine\r\n" + kCtl);  // the Save's report has a line to tell
  const std::string nvman = NVMAN_BINARY_DIR "/nvman";
  const test::BinaryRun set =
      test::RunBinary("/bin/sh", {"-c", "\"$0\" --set 'LogPath=D:\\LOG' >&- 2>&-", nvman}, dir.Path());
  EXPECT_EQ(set.status, 0);
  EXPECT_FALSE(dir.Has("nvman.lock"));
  EXPECT_NE(dir.Read("norva.ctl").find("LOGPATH D:\\LOG\r\n"), std::string::npos);
  const test::BinaryRun get = test::RunBinary("/bin/sh", {"-c", "\"$0\" --get LogPath >&-", nvman}, dir.Path());
  EXPECT_EQ(get.status, 1);
  EXPECT_EQ(get.err, "nvman: standard output could not be written (Bad file descriptor)\n");
}

// What --list --json prints is JSON: a JSON reader gets every setting back,
// with its value as the file holds it (CP437 shown as Unicode).
TEST(ScriptBinaryTest, ListAsJsonIsJson) {
  test::ScratchDir dir;
  GiveBoard(dir);
  dir.Write("norva.ctl", "LOGPATH C:\\\x82T\xE9\r\nARJ say \"x\\y\" \x01\r\n");
  const test::BinaryRun list = Nvman(dir, {"--list", "--json"});
  ASSERT_EQ(list.status, 0) << list.err;
  dir.Write("list.json", list.out);
  const test::BinaryRun read = test::RunBinary(
      "/usr/bin/python3",
      {"-c",
       "import json\n"
       "d = json.load(open('list.json', encoding='utf-8'))\n"
       "s = {x['name']: x for x in d['settings']}\n"
       "print(len(d['settings']), d['mailer'], s['LogPath']['value'], s['Arj']['value'], s['DupPath']['value'],\n"
       "      s['Packers/Endpackers']['value'], s['PointNet']['max'], s['Lock']['value'], s['Node']['value'])\n"},
      dir.Path());
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "24 D'Bridge C:\\éTΘ say \"x\\y\" ☺ None None 32767 No 2:280/1\n");
}

}  // namespace
}  // namespace nv
