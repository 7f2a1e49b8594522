// nvman --print: the bytes a Save would write now, byte for byte, on standard
// output, what it would leave out on standard error, and no file written at
// all, not even the NVM.CFG or help file a start-up creates.
#include "shell/dry_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/text_out.h"
#include "support/harness.h"
#include "support/run_binary.h"

namespace nv {
namespace {

// A set of files, by name; a name without contents is not there.
struct Files {
  const char* what;
  std::map<std::string, std::string> files;
};

void Give(const test::ScratchDir& dir, const Files& f) {
  for (const auto& [name, bytes] : f.files) dir.Write(name, bytes);
}

const std::vector<Files>& FileSets() {
  static const std::vector<Files> sets = {
      {"a hand-written control file",
       {{"QUICKCFG.DAT", test::QuickCfgBytes({{2, 280, 1, 0}, {2, 280, 2, 3}})},
        {"NVM.CFG", " 2 \r\n"},
        {"norva.ctl", "; mine\r\nlogpath c:\\log\r\nJUNK\r\nPACKERS\r\nZIP 2:280/9\r\nENDPACKERS\r\nLOCK\r\n"}}},
      {"no control file and no NVM.CFG", {{"QUICKCFG.DAT", test::QuickCfgBytes({{1, 100, 5, 7}})}}},
      {"CR-only line ends, an upper-case name",
       {{"QUICKCFG.DAT", test::QuickCfgBytes({})}, {"NVM.CFG", " 1 \r\n"}, {"NORVA.CTL", "USELOG\rDUPPATH C:\\D\r"}}},
  };
  return sets;
}

// What a Save through the program writes for these files, and the report it gives.
std::pair<std::string, std::string> SavedBy(const Files& f) {
  test::ProgramHarness h;
  Give(h.dir, f);
  h.Keys({'E', key::Enter});
  const ProgramResult r = h.Run();
  EXPECT_EQ(r.status, 0) << f.what << ": " << r.errorText;
  return {h.dir.Read(f.files.count("NORVA.CTL") ? "NORVA.CTL" : "norva.ctl"), r.reportText};
}

TEST(DryRunTest, PrintsTheBytesASaveWritesAndWritesNoFile) {
  for (const Files& f : FileSets()) {
    const auto [saved, report] = SavedBy(f);
    test::ScratchDir dir;
    Give(dir, f);
    const std::vector<std::string> before = dir.List();
    DirectoryFileSystem files(dir.Path());
    TextCollector out, err;
    EXPECT_EQ(PrintDryRun(files, out, err, dir.Path()), 0) << f.what << ": " << err.Text();
    EXPECT_EQ(out.Text(), saved) << f.what;
    EXPECT_EQ(dir.List(), before) << f.what << ": a file was written";
    for (const auto& [name, bytes] : f.files) EXPECT_EQ(dir.Read(name), bytes) << f.what;
    // The same lines as the Save's report, said of a Save to come.
    EXPECT_EQ(err.Text().empty(), report.empty()) << f.what << ": " << err.Text();
    if (!report.empty()) {
      const std::string list = report.substr(report.find('\n') + 1, report.rfind("nvman:") - report.find('\n') - 1);
      EXPECT_NE(err.Text().find(":\n" + list + "nvman: a Save would keep the file as it is in "), std::string::npos)
          << f.what << ": " << err.Text() << "\nversus\n" << report;
    }
  }
}

TEST(DryRunTest, AFileErrorIsToldAndGivesStatusOne) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    bool fifoAsControlFile;
    std::string err;
  };
  // The line after the fatal one names the directory, as a session's does.
  const std::string lookedIn = "nvman: looked for it in DIR (--dir DIR names another directory)\n";
  const std::vector<Case> cases = {
      {"QUICKCFG.DAT missing", {{"NVM.CFG", " 1 \r\n"}}, false, "QUICKCFG.DAT is missing!\n" + lookedIn},
      {"an empty NVM.CFG", {{"QUICKCFG.DAT", test::QuickCfgBytes({})}, {"NVM.CFG", ""}}, false,
       "nvman: NVM.CFG: could not be read (it holds no number)\n"},
      {"a FIFO as the control file", {{"QUICKCFG.DAT", test::QuickCfgBytes({})}}, true,
       "nvman: norva.ctl: could not be read (it is a FIFO)\n"},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
    if (c.fifoAsControlFile) {
      ASSERT_EQ(::mkfifo((dir.Path() / "norva.ctl").c_str(), 0666), 0);
    }
    DirectoryFileSystem files(dir.Path());
    TextCollector out, err;
    EXPECT_EQ(PrintDryRun(files, out, err, dir.Path()), 1) << c.what;
    EXPECT_EQ(out.Text(), "") << c.what;
    std::string want = c.err;
    if (const std::size_t at = want.find("in DIR"); at != std::string::npos) {
      want.replace(at + 3, 3, dir.Path().string());
    }
    EXPECT_EQ(err.Text(), want) << c.what;
  }
}

TEST(DryRunTest, TheProgramPrintsWithoutATerminal) {
  const Files& f = FileSets()[0];
  const auto [saved, report] = SavedBy(f);
  test::ScratchDir dir;
  Give(dir, f);
  const test::BinaryRun run = test::RunBinary(NVMAN_BINARY_DIR "/nvman", {"--print"}, dir.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, saved);
  EXPECT_NE(run.err.find("nvman: a Save would leave out 2 lines of norva.ctl:\n  line 1 (a comment): ; mine\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"NVM.CFG", "QUICKCFG.DAT", "norva.ctl"}));
}

}  // namespace
}  // namespace nv
