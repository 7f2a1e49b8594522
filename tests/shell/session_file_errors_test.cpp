// A file error while a session runs, outside its Save: NVM.CFG when a mailer
// is chosen, QUICKCFG.DAT when the node screen opens, the help file when a
// page is shown. The session ends with the message naming the file and the
// error, and the settings as edited are kept in a rescue file the message
// names, as a Save would have written them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "shell/run.h"
#include "support/harness.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCtl = "LOGPATH C:\\LOG\r\n";

TEST(SessionFileErrorsTest, EditsSurviveAFileErrorOutsideTheSave) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> fault;
    std::vector<int> keys;  // from the menu bar, after LogPath was edited
    std::string told;       // the start of the message
  };
  const std::vector<int> chooseMailer = {'C', key::Down, key::Enter};
  const std::vector<int> openNode = test::KeysToSetting("Node");
  const std::vector<Case> cases = {
      {"NVM.CFG write-protected", [](const fs::path& d) { fs::permissions(d / "NVM.CFG", fs::perms(0444)); },
       chooseMailer, "NVM.CFG: could not be written (write-protected)"},
      {"NVM.CFG made a directory",
       [](const fs::path& d) {
         fs::remove(d / "NVM.CFG");
         fs::create_directory(d / "NVM.CFG");
       },
       chooseMailer, "NVM.CFG: could not be written (it is a directory)"},
      {"QUICKCFG.DAT gone", [](const fs::path& d) { fs::remove(d / "QUICKCFG.DAT"); }, openNode,
       "quickcfg.dat: could not be opened (No such file or directory)"},
      {"QUICKCFG.DAT made a FIFO",
       [](const fs::path& d) {
         fs::remove(d / "QUICKCFG.DAT");
         ASSERT_EQ(::mkfifo((d / "QUICKCFG.DAT").c_str(), 0644), 0);
       },
       openNode, "QUICKCFG.DAT: could not be read (it is a FIFO)"},
      {"QUICKCFG.DAT made a directory",
       [](const fs::path& d) {
         fs::remove(d / "QUICKCFG.DAT");
         fs::create_directory(d / "QUICKCFG.DAT");
       },
       openNode, "QUICKCFG.DAT: could not be read (it is a directory)"},
      {"the help file made a loop of links",
       [](const fs::path& d) {
         fs::remove(d / "nv_man.hlp");
         fs::create_symlink("nv_man.hlp", d / "nv_man.hlp");
       },
       openNode, "nv_man.hlp: could not be looked at (Too many levels of symbolic links)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgramHarness h;
    h.GiveQuickCfg({{2, 280, 1, 0}});
    h.dir.Write("NVM.CFG", " 1 \r\n");
    h.dir.Write("norva.ctl", kCtl);
    h.dir.Write("nv_man.hlp", test::HelpFileBytes({{1, {"the node page"}}}));
    test::HookedKeyboard keys;
    // LogPath emptied, D:\NEW typed and taken, back at the menu bar.
    keys.Add(test::KeysToSetting("LogPath"));
    keys.Add({key::Enter, key::CtrlHome});
    keys.Type("D:\\NEW");
    keys.Add({key::Enter, key::Esc, key::Esc});
    const std::size_t edited = keys.Consumed() + test::KeysToSetting("LogPath").size() + 2 + 6 + 3;
    keys.Add(c.keys);
    keys.Add({'E', key::Down, key::Enter});  // Quit, should the session go on
    keys.Before(edited + 1, [&] { c.fault(h.dir.Path()); });
    const ProgramResult r = RunProgram("", h.screen, keys, h.files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorText.rfind(c.told + "; nothing was saved: the settings as edited are in ", 0), 0u)
        << r.errorText;
    const std::vector<std::string> kept = h.rescue.List();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(r.errorText.find((h.rescue.Path() / kept[0]).string()), std::string::npos) << r.errorText;
    EXPECT_NE(h.rescue.Read(kept[0]).find("\r\nLOGPATH D:\\NEW\r\n"), std::string::npos) << h.rescue.Read(kept[0]);
    EXPECT_EQ(h.dir.Read("norva.ctl"), kCtl);
  }
}

// A file error of the start ends it before anything was edited: nothing is kept.
TEST(SessionFileErrorsTest, AFileErrorOfTheStartKeepsNothing) {
  test::ProgramHarness h;
  h.GiveQuickCfg({{2, 280, 1, 0}});
  h.dir.Write("NVM.CFG", " 1 \r\n");
  fs::create_symlink("norva.ctl", h.dir.Path() / "norva.ctl");
  h.Keys({'E', key::Down, key::Enter});
  const ProgramResult r = h.Run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errorText, "norva.ctl: could not be looked at (Too many levels of symbolic links)");
  EXPECT_TRUE(h.rescue.List().empty());
}

}  // namespace
}  // namespace nv
