// A hand-written control file with every keyword, read at start, changed
// through every editor of the settings menu and saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editors/archive_keys.h"
#include "platform/keys.h"
#include "support/harness.h"

namespace nv {
namespace {

using test::ProgramHarness;

class Session {
 public:
  explicit Session(ProgramHarness& h) : h_(h) {}

  // The settings item called name, from the settings menu, which always opens at item 1.
  void Item(std::string_view name) {
    h_.keys.Add(test::DownsToSetting(name));
    h_.Keys({key::Enter});
  }
  // A Yes/No switch flipped n times, then left.
  void Switch(std::string_view name, int flips) {
    Item(name);
    for (int i = 0; i < flips; ++i) h_.Keys({key::Enter});
    h_.Keys({key::Esc});
  }
  // A value editor: the edit box opened, the keys given, Enter, and the dialogue left.
  void Value(std::string_view name, const std::vector<int>& keys, const std::string& typed = "") {
    Item(name);
    h_.Keys({key::Enter});
    h_.keys.Add(keys);
    h_.Type(typed);
    h_.Keys({key::Enter, key::Esc});
  }
  // A value editor opened and left at once.
  void Visit(std::string_view name) {
    Item(name);
    h_.Keys({key::Esc});
  }

 private:
  ProgramHarness& h_;
};

TEST(WholeControlFileTest, EveryKeywordReadEditedThroughEveryEditorAndSaved) {
  ProgramHarness h;
  h.GiveQuickCfg({{2, 280, 1, 0}});
  h.dir.Write("NVM.CFG", " 3 \r\n");  // D'Bridge: PacketSize and OutboundPath are both editable
  h.dir.Write("norva.ctl", test::CtlLines({
                               "; a comment the program does not keep",
                               "NODE 9:999/9",
                               "ARCHIVER pkpak -oct -m",
                               "LOCK",
                               "ARC  pak e /wa",
                               "ARJ arj e",
                               "LHARC lha e /m",
                               "PAK pak e",
                               "PKPAK pkunpak /r",
                               "ZIP pkunzip -o",
                               "ZOO zoo e",
                               "ZONESTRIP",
                               "BOSSNODE",
                               "POINTNET 55",
                               "PACKERS",
                               "pkzip -ex",
                               "  lha a /m",
                               "arj a -e",
                               "ENDPACKERS",
                               "USELOG",
                               "logpath c:\\log",
                               "PACKETPATH C:\\PKT",
                               "PACKETSIZE 200",
                               "KDP-PATH C:\\KDP",
                               "DUPPATH   C:\\DUP",
                               "MAILPATH C:\\MAIL",
                               "FILESPATH C:\\FILES",
                               "ARCHIVEPATH C:\\ARC",
                               "OUTBOUNDPATH C:\\OUT",
                               "QUICKBBSPATH C:\\QBBS",
                               "UNKNOWN keyword",
                           }));
  Session s(h);
  h.Keys({'N'});
  s.Item("Node");  // the node addresses, left with any key
  h.Keys({'x'});
  s.Switch("Lock", 1);  // Lock: No

  s.Item("Archive Statements");
  h.Keys({key::Enter});                                   // the archiver selection
  h.Keys({key::End, key::Up, key::Up, key::Enter, key::Enter});  // Zip, ready-made
  h.Keys({key::Esc});
  h.Keys({key::Down, key::Down, key::Enter});             // the archive commands
  h.Keys({key::Enter, key::Down, key::Enter, key::Enter});  // Arc: own entry accepted unchanged
  h.Keys({key::Esc});                                     // back to the archiver list
  h.Keys({key::Down, key::Enter, key::Enter});            // Arj: ready-made
  h.Keys({key::End, key::Up, key::Enter, key::Down, key::Enter, key::CtrlHome, key::Enter, key::Esc});  // Zoo emptied
  h.Keys({key::Esc});
  h.Keys({key::Down, key::Enter});                        // the packers menu
  h.Keys({key::Down, key::Down, key::Enter, key::Down, key::Enter});  // delete entry 2
  h.Keys({key::Down, key::Enter});                        // add
  h.Type("pak a");
  h.Keys({key::Enter});
  h.Keys({key::Down, key::Down, key::Down, key::Enter, key::Enter, key::End});  // edit entry 1
  h.Type(" -a");
  h.Keys({key::Enter, key::Esc, key::Esc});

  s.Switch("ZoneStrip", 2);  // No and back to Yes
  s.Value("PointNet", {key::CtrlHome}, "123");
  s.Value("PacketPath", {key::CtrlHome});  // emptied
  s.Value("PacketSize", {key::CtrlHome}, "500");
  s.Visit("Kdp-Path");
  s.Switch("UseLog", 1);  // No
  s.Visit("LogPath");     // read in lower case
  s.Visit("DupPath");     // read with three blanks
  s.Value("MailPath", {key::CtrlHome}, "D:\\MAIL");
  s.Value("FilesPath", {key::CtrlHome, key::Enter});  // may not be emptied
  s.Visit("ArchivePath");
  s.Value("OutboundPath", {key::End}, "B");
  s.Visit("QuickBBSPath");
  h.Keys({key::Esc, key::Esc, key::Enter});                // the menu bar, Save

  const ProgramResult r = h.Run();
  ASSERT_EQ(r.status, 0) << r.errorText;
  const std::vector<std::string> expected = {
      "; Norva.ctl generated by Norva Manager 3.00",
      "NODE 2:280/1",
      "Archiver Pkzip /mex",
      "ARC  pak e /wa",
      "ARJ Arj e",
      "LHARC lha e /m",
      "PAK pak e",
      "PKPAK pkunpak /r",
      "ZIP pkunzip -o",
      "BOSSNODE",
      "POINTNET 123",
      "ZONESTRIP",
      "LOGPATH c:\\log",
      "PACKETSIZE 500",
      "KDP-PATH C:\\KDP",
      "PACKERS",
      "pkzip -ex -a",
      "arj a -e",
      "pak a",
      "ENDPACKERS",
      "DUPPATH C:\\DUP",
      "MAILPATH D:\\MAIL",
      "FILESPATH C:\\FILES",
      "ARCHIVEPATH C:\\ARC",
      "OUTBOUNDPATH C:\\OUTB",
      "QUICKBBSPATH C:\\QBBS",
  };
  const std::string saved = h.dir.Read("norva.ctl");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < saved.size();) {
    const std::size_t end = saved.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without its CR LF at byte " << at;
    lines.push_back(saved.substr(at, end - at));
    at = end + 2;
  }
  for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
    EXPECT_EQ(i < lines.size() ? lines[i] : "(none)", i < expected.size() ? expected[i] : "(none)")
        << "line " << i + 1;
  }
  EXPECT_EQ(h.keys.Remaining(), 0u);
}

}  // namespace
}  // namespace nv
