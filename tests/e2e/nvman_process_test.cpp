// The command line and the start of nvman, run as its own process on a
// pseudo-terminal: options, standard streams that are not a terminal, the
// data directory, where help pages come from, and keys as terminals send them.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "support/directory_picture.h"
#include "support/emulation.h"
#include "support/harness.h"
#include "support/run_binary.h"
#include "support/terminal_process.h"

namespace nv {
namespace {

namespace fs = std::filesystem;
using test::TerminalProcess;
using Stream = TerminalProcess::Stream;

// Row 1 of the main screen: the three items from column 20, 20 columns apart.
// A table case as a trace line: what stands first, then its environment and arguments.
std::string CaseName(std::string name, const std::vector<std::string>& environment,
                     const std::vector<std::string>& args) {
  for (const std::string& e : environment) name += " " + e;
  for (const std::string& a : args) name += " " + a;
  return name;
}

std::string MenuBar() {
  std::string row(80, ' ');
  row.replace(19, 11, " Configure ");
  row.replace(39, 7, " Norva ");
  row.replace(59, 6, " Exit ");
  return row;
}

// A data directory as a sysop has one: the BBS configuration, the mailer,
// a control file; no help file.
void GiveDataFiles(const test::ScratchDir& dir) {
  dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({{2, 280, 1, 0}}));
  dir.Write("NVM.CFG", " 3 \r\n");
  dir.Write("norva.ctl", "LOGPATH C:\\LOG\r\n");
}

// The control sequences in bytes: the parameters, intermediates and final
// byte of each CSI.
std::vector<std::string> CsiSequences(const std::string& bytes) {
  std::vector<std::string> out;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
    if (end < bytes.size()) out.push_back(bytes.substr(at + 2, end - at - 1));
  }
  return out;
}

bool ShowsMainScreen(const test::TerminalModel& t) { return test::TerminalText(t, 1, 1, 80) == MenuBar(); }

// The nvman this test build made.
fs::path BuiltNvman() { return fs::path(NVMAN_BINARY_DIR) / "nvman"; }

TerminalProcess::Options In(const test::ScratchDir& dir, std::vector<std::string> args) {
  TerminalProcess::Options o;
  o.program = BuiltNvman();
  o.directory = dir.Path();
  o.args = std::move(args);
  return o;
}

// Help and version go to standard output and end at once, with status 0.
TEST(NvmanProcessTest, HelpAndVersionPrintAndEnd) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  for (const Case& c : {Case{{"--help"}, UsageText()}, Case{{"-h"}, UsageText()},
                        Case{{"--version"}, VersionText()}, Case{{"-V"}, VersionText()},
                        Case{{"-m", "--help", "M"}, UsageText()}}) {
    SCOPED_TRACE(c.args[0]);
    test::ScratchDir dir;
    TerminalProcess::Options o = In(dir, c.args);
    o.out = Stream::Pipe;
    TerminalProcess p(o);
    EXPECT_EQ(test::ExitCode(p.Wait()), 0);
    EXPECT_EQ(p.Out(), c.out);
    EXPECT_EQ(p.Err(), "");
    EXPECT_EQ(p.TerminalBytes(), "");
    EXPECT_TRUE(dir.List().empty());
  }
  EXPECT_EQ(VersionText(), "nvman (Norva Manager) " NVMAN_VERSION "\n");
}

// A value of the control file shown on a terminal cannot act on it: it sets
// no title, clears nothing and asks for no reply; to a pipe it is the bytes
// Save writes. So is what --print shows.
TEST(NvmanProcessTest, AValueOnATerminalIsShownEscaped) {
  test::ScratchDir dir;
  dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({{2, 280, 1, 0}}));
  const std::string hostile = "C:\\\x1B]0;owned\x07\x1B[2J\x1B[6n\x90";
  dir.Write("norva.ctl", "LOGPATH " + hostile + "\r\n");
  struct Case {
    std::vector<std::string> args;
    Stream out;
    std::string lang;
    std::string shown;  // on the terminal, or on the pipe
  };
  const Case cases[] = {
      {{"--get", "LogPath"}, Stream::Terminal, "C.UTF-8", "C:\\\\x1B]0;owned\\x07\\x1B[2J\\x1B[6n\xC3\x89"},
      {{"--get", "LogPath"}, Stream::Terminal, "C", "C:\\\\x1B]0;owned\\x07\\x1B[2J\\x1B[6n\\x90"},
      {{"--list"}, Stream::Terminal, "C.UTF-8", "C:\\\\x1B]0;owned\\x07\\x1B[2J\\x1B[6n\xC3\x89"},
      {{"--get", "LogPath", "--charset=ascii"}, Stream::Terminal, "C.UTF-8",
       "C:\\\\x1B]0;owned\\x07\\x1B[2J\\x1B[6n\\x90"},
      {{"--get", "LogPath"}, Stream::Pipe, "C.UTF-8", hostile},
      // What a Save would write, likewise.
      {{"--print"}, Stream::Terminal, "C.UTF-8", "LOGPATH C:\\\\x1B]0;owned\\x07\\x1B[2J\\x1B[6n\xC3\x89\r"},
      {{"--set", "Lock=yes", "--print"}, Stream::Terminal, "C", "LOGPATH C:\\\\x1B]0;owned\\x07\\x1B[2J\\x1B[6n\\x90\r"},
      {{"--print"}, Stream::Pipe, "C.UTF-8", "LOGPATH " + hostile + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.lang + (c.out == Stream::Pipe ? " to a pipe" : ""));
    TerminalProcess::Options o = In(dir, c.args);
    o.out = c.out;
    o.lang = c.lang;
    TerminalProcess p(o);
    EXPECT_EQ(test::ExitCode(p.Wait()), 0) << p.Err();
    const std::string& got = c.out == Stream::Pipe ? p.Out() : p.TerminalBytes();
    EXPECT_NE(got.find(c.shown), std::string::npos) << got;
    if (c.out == Stream::Terminal) {
      for (const char b : got) EXPECT_TRUE(b == '\r' || b == '\n' || static_cast<unsigned char>(b) >= 0x20) << int(b);
    }
  }
}

// Mistakes on the command line end the program with a message on standard
// error, before the terminal is touched and before any file is looked at.
TEST(NvmanProcessTest, UsageErrorsEndWithStatusTwoAndLeaveTheTerminalAlone) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  const std::string hint = "; nvman --help lists the options\n";
  const Case cases[] = {
      {{"--bogus"}, "nvman: unknown option '--bogus'" + hint, 2},
      {{"-x"}, "nvman: unknown option '-x'" + hint, 2},
      {{"-M"}, "nvman: unknown option '-M'" + hint, 2},
      {{"M", "--monochrome"}, "nvman: unknown option '--monochrome'" + hint, 2},
      {{"-d"}, "nvman: option '-d' needs a directory" + hint, 2},
      {{"--dir"}, "nvman: option '--dir' needs a directory" + hint, 2},
      {{"--version=2"}, "nvman: option '--version' takes no value" + hint, 2},
      // The directory by its full path (@ stands for the current one's).
      {{"-d", "no such folder"}, "nvman: cannot work in '@/no such folder': No such file or directory\n", 2},
      {{"--dir", "QUICKCFG.DAT"}, "nvman: cannot work in '@/QUICKCFG.DAT': it is not a directory\n", 2},
      {{"-d", "no\x1b[2Jsuch"}, "nvman: cannot work in '@/no\\x1B[2Jsuch': No such file or directory\n", 2},
      {{"--print", "--bogus"}, "nvman: unknown option '--bogus'" + hint, 2},
      {{"--charset=latin1"}, "nvman: option '--charset' takes utf8, cp437, vt100 or ascii, not 'latin1'" + hint, 2},
      {{"--charset"}, "nvman: option '--charset' needs a value: utf8, cp437, vt100 or ascii" + hint, 2},
      {{"--no-rep=1"}, "nvman: option '--no-rep' takes no value" + hint, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    test::ScratchDir dir;
    GiveDataFiles(dir);
    const std::vector<std::string> before = dir.List();
    TerminalProcess p(In(dir, c.args));
    EXPECT_EQ(test::ExitCode(p.Wait()), c.status);
    std::string err = c.err;
    if (const std::size_t at = err.find('@'); at != std::string::npos) {
      err.replace(at, 1, fs::canonical(dir.Path()).string());
    }
    EXPECT_EQ(p.Err(), err);
    EXPECT_EQ(p.TerminalBytes(), "");
    EXPECT_EQ(dir.List(), before);
  }
}

// Help, version and a dry run whose standard output cannot be written (a full
// disk, a closed stream) fail with status 1 and say why, as GNU tools do.
TEST(NvmanProcessTest, OutputThatCannotBeWrittenFailsWithTheReason) {
  struct Case {
    const char* option;
    const char* redirect;
    std::string err;
  };
  const std::string full = "No space left on device", closed = "Bad file descriptor";
  const Case cases[] = {
      {"--help", ">/dev/full", "nvman: write error: " + full + "\n"},
      {"--version", ">/dev/full", "nvman: write error: " + full + "\n"},
      {"--help", ">&-", "nvman: write error: " + closed + "\n"},
      {"-V", ">&-", "nvman: write error: " + closed + "\n"},
      {"--print", ">/dev/full", "nvman: standard output could not be written (" + full + ")\n"},
      {"--print", ">&-", "nvman: standard output could not be written (" + closed + ")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.redirect);
    test::ScratchDir dir;
    GiveDataFiles(dir);
    const test::BinaryRun run = test::RunBinary(
        "/bin/sh", {"-c", std::string("exec \"$0\" \"$@\" ") + c.redirect, BuiltNvman().string(), c.option},
        dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
}

// A word of the DOS command line that names a directory was meant for --dir:
// the program stops before it touches the terminal or a file, rather than
// work in the current directory. M alone stays monochrome, even where a
// directory is called M.
TEST(NvmanProcessTest, AWordThatNamesADirectoryIsRefusedWithAHintToDir) {
  test::ScratchDir cwd, data;
  GiveDataFiles(cwd);
  GiveDataFiles(data);
  fs::create_directory(cwd.Path() / "M");
  fs::create_directory(cwd.Path() / "norva");
  const std::string hint = "; nvman --help lists the options\n";
  struct Case {
    std::vector<std::string> args;
    std::string shown;  // the word as the message shows it
  };
  const Case cases[] = {
      {{data.Path().string()}, data.Path().string()},
      {{"norva"}, "norva"},
      {{"M", "norva"}, "norva"},
      {{"--mono", "."}, "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const std::vector<std::string> before = cwd.List();
    TerminalProcess p(In(cwd, c.args));
    EXPECT_EQ(test::ExitCode(p.Wait()), 2);
    EXPECT_EQ(p.Err(), "nvman: '" + c.shown + "' is a directory, but the words after the options are the DOS " +
                           "command line (M: monochrome); --dir " + c.shown + " works in it" + hint);
    EXPECT_EQ(p.TerminalBytes(), "");
    EXPECT_EQ(cwd.List(), before);
  }
  TerminalProcess mono(In(cwd, {"M"}));
  ASSERT_TRUE(mono.WaitFor(ShowsMainScreen)) << mono.Err();
  EXPECT_NE(mono.Screen().At(1, 21).bg, 1) << "not monochrome";
  mono.Kill(SIGTERM);
}

// A data directory that may not be listed (mode 0311: search and write, no
// read) would make every file look missing: the program refuses it at once,
// before the terminal and before a dry run, saying what it needs. One that
// may not be written still works: a Save there writes in place. Run as the
// user nobody where the tests run as root, whom no mode keeps from reading.
TEST(NvmanProcessTest, ADirectoryThatCannotBeListedIsRefusedBeforeTheTerminal) {
  const passwd* nobody = ::getpwnam("nobody");
  const bool root = ::geteuid() == 0;
  if (root && !nobody) GTEST_SKIP() << "no user nobody to run as";
  if (::geteuid() == 0 && !test::OthersCanStartTheBuildsPrograms()) {
    GTEST_SKIP() << "under the emulator the user nobody cannot read the build's programs: a folder above the build "
                    "lets no other user in";
  }
  test::ScratchDir base;
  fs::permissions(base.Path(), fs::perms(0711));
  const fs::path data = base.Path() / "data";
  fs::create_directory(data);
  for (const char* name : {"QUICKCFG.DAT", "NVM.CFG", "norva.ctl"}) {
    std::ofstream(data / name, std::ios::binary) << (std::string(name) == "QUICKCFG.DAT"
                                                         ? test::QuickCfgBytes({{2, 280, 1, 0}})
                                                         : std::string(name) == "NVM.CFG" ? " 1 \r\n"
                                                                                          : "LOGPATH C:\\LOG\r\n");
  }
  auto as = [&](std::vector<std::string> args) {
    TerminalProcess::Options o = In(base, {});
    if (root) {
      o.program = "/usr/bin/setpriv";
      o.args = {"--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
                "--clear-groups", BuiltNvman().string()};
    }
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.out = Stream::Pipe;
    return o;
  };
  const std::string refusal = "nvman: cannot work in '" + data.string() +
                              "': Permission denied (nvman needs read and search permission there to find its "
                              "files; a Save also needs write permission, or writes norva.ctl in place)\n";
  fs::permissions(data, fs::perms(0311));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--dir", data.string()},
                                               std::vector<std::string>{"--print", "--dir", data.string()}}) {
    SCOPED_TRACE(args.front());
    TerminalProcess p(as(args));
    EXPECT_EQ(test::ExitCode(p.Wait()), 1);
    EXPECT_EQ(p.Err(), refusal);
    EXPECT_EQ(p.Out(), "");
    EXPECT_EQ(p.TerminalBytes(), "");
  }
  // Started in the directory itself: named by its full path all the same.
  {
    TerminalProcess::Options here = as({});
    here.directory = data;
    TerminalProcess p(here);
    EXPECT_EQ(test::ExitCode(p.Wait()), 1);
    EXPECT_EQ(p.Err(), refusal);
  }
  // Readable, but not writable: the dry run and the session both work.
  fs::permissions(data, fs::perms(0555));
  TerminalProcess print(as({"--print", "--dir", data.string()}));
  EXPECT_EQ(test::ExitCode(print.Wait()), 0) << print.Err();
  EXPECT_NE(print.Out().find("LOGPATH C:\\LOG"), std::string::npos);
  TerminalProcess::Options session = as({"--no-lock", "--dir", data.string()});
  session.out = Stream::Terminal;
  fs::permissions(data / "norva.ctl", fs::perms(0666));
  TerminalProcess p(session);
  EXPECT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
  p.Kill(SIGTERM);
}

// Only "no such file" means that the control file is missing. Any other
// failure to look at it (a loop of links, a chain longer than the system
// follows, a link into a directory the user may not search) is an error that
// names the file, in every mode: nothing is printed as if there were no file,
// no session starts blank, nothing is saved.
TEST(NvmanProcessTest, AFailureToLookAtTheControlFileIsNeverTakenForItsAbsence) {
  const passwd* nobody = ::getpwnam("nobody");
  const bool root = ::geteuid() == 0;
  if (::geteuid() == 0 && !test::OthersCanStartTheBuildsPrograms()) {
    GTEST_SKIP() << "under the emulator the user nobody cannot read the build's programs: a folder above the build "
                    "lets no other user in";
  }
  struct Failure {
    const char* what;
    std::function<void(const fs::path& data)> make;
    std::string error;
    bool asNobody;  // root searches every directory
  };
  const std::vector<Failure> failures = {
      {"a loop of links",
       [](const fs::path& d) {
         fs::create_symlink("other", d / "norva.ctl");
         fs::create_symlink("norva.ctl", d / "other");
       },
       "Too many levels of symbolic links", false},
      {"41 links in a row",
       [](const fs::path& d) {
         std::ofstream(d / "end") << "LOGPATH C:\\LOG\r\n";
         fs::create_symlink("end", d / "link40");
         for (int i = 40; i > 1; --i) fs::create_symlink("link" + std::to_string(i), d / ("link" + std::to_string(i - 1)));
         fs::create_symlink("link1", d / "norva.ctl");
       },
       "Too many levels of symbolic links", false},
      {"a link into a directory that may not be searched",
       [](const fs::path& d) {
         fs::create_directory(d / "shut");
         std::ofstream(d / "shut" / "norva.ctl") << "LOGPATH C:\\LOG\r\n";
         fs::permissions(d / "shut", fs::perms(0600));
         fs::create_symlink("shut/norva.ctl", d / "norva.ctl");
       },
       "Permission denied", true},
  };
  const std::vector<std::vector<std::string>> modes = {
      {}, {"--print"}, {"--list"}, {"--get", "LogPath"}, {"--check"}, {"--set", "LogPath=D:\\LOG"}};
  for (const Failure& f : failures) {
    if (f.asNobody && root && !nobody) continue;
    for (const std::vector<std::string>& mode : modes) {
      SCOPED_TRACE(CaseName(f.what, {}, mode));
      test::ScratchDir dir;
      fs::permissions(dir.Path(), fs::perms(0777));
      dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({{2, 280, 1, 0}}));
      dir.Write("NVM.CFG", " 1 \r\n");
      fs::permissions(dir.Path() / "NVM.CFG", fs::perms(0666));
      f.make(dir.Path());
      // The user's own directory, whose time the user may put back.
      if (f.asNobody && root) {
        ASSERT_EQ(::chown(dir.Path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
      }
      const test::DirectoryPicture before = test::PictureOf(dir.Path());
      TerminalProcess::Options o = In(dir, mode);
      if (f.asNobody && root) {
        o.program = "/usr/bin/setpriv";
        o.args = {"--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
                  "--clear-groups", BuiltNvman().string()};
        o.args.insert(o.args.end(), mode.begin(), mode.end());
      }
      if (!mode.empty()) o.out = Stream::Pipe;
      TerminalProcess p(o);
      EXPECT_EQ(test::ExitCode(p.Wait()), 1) << p.Out();
      EXPECT_NE(p.Err().find("norva.ctl: could not be looked at (" + f.error + ")"), std::string::npos) << p.Err();
      EXPECT_EQ(p.Out().find("there is no"), std::string::npos) << p.Out();
      EXPECT_FALSE(ShowsMainScreen(p.Screen())) << "a session started";
      EXPECT_EQ(test::Differences(before, test::PictureOf(dir.Path())), "");
    }
  }
}

// Without a terminal on standard input and output the program says so and
// ends before it sends a byte or opens a file: even NVM.CFG, which a start-up
// creates, is not made.
TEST(NvmanProcessTest, NoTerminalOnStandardInputOrOutputEndsAtOnce) {
  struct Case {
    Stream in, out;
    const char* err;
  };
  const Case cases[] = {
      {Stream::DevNull, Stream::Terminal, "nvman: standard input is not a terminal"},
      {Stream::Closed, Stream::Terminal, "nvman: standard input is closed"},
      {Stream::Terminal, Stream::Pipe, "nvman: standard output is not a terminal"},
      {Stream::Terminal, Stream::DevNull, "nvman: standard output is not a terminal"},
      {Stream::Terminal, Stream::Closed, "nvman: standard output is closed"},
      {Stream::Closed, Stream::Closed, "nvman: standard input is closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    test::ScratchDir dir;
    dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({}));
    TerminalProcess::Options o = In(dir, {});
    o.in = c.in;
    o.out = c.out;
    TerminalProcess p(o);
    EXPECT_EQ(test::ExitCode(p.Wait()), 2);
    EXPECT_EQ(p.Err(), std::string(c.err) + "; nvman runs in a terminal (--print needs none)\n");
    EXPECT_EQ(p.TerminalBytes(), "");
    EXPECT_EQ(p.Out(), "");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"QUICKCFG.DAT"});
  }
}

// The fatal line keeps its words and its bells, and the next line says where
// the program looked.
TEST(NvmanProcessTest, MissingQuickCfgNamesTheDirectorySearched) {
  test::ScratchDir elsewhere, data;
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--dir", data.Path().string()}}) {
    SCOPED_TRACE(args.empty() ? "current directory" : "--dir");
    TerminalProcess p(In(args.empty() ? data : elsewhere, args));
    EXPECT_EQ(test::ExitCode(p.Wait()), 1);
    EXPECT_EQ(p.Err(), "\a\a\aQUICKCFG.DAT is missing!\nnvman: looked for it in " +
                           fs::canonical(data.Path()).string() +
                           " (--dir DIR names another directory)\n");
    EXPECT_EQ(p.TerminalBytes(), "");
    EXPECT_TRUE(data.List().empty());
    EXPECT_TRUE(elsewhere.List().empty());
  }
}

// A directory whose name would act on the terminal (a title, a clear
// screen) is named as printable text, by a session and by a dry run.
TEST(NvmanProcessTest, AHostileDirectoryNameIsShownAsPrintableText) {
  test::ScratchDir base;
  const fs::path data = base.Path() / "board\x1b]0;t\a\x1b[2J";
  fs::create_directory(data);
  const std::string lookedIn = "nvman: looked for it in " + fs::canonical(base.Path()).string() +
                               "/board\\x1B]0;t\\x07\\x1B[2J (--dir DIR names another directory)\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--dir", data.string()},
                                               std::vector<std::string>{"--print", "--dir", data.string()}}) {
    SCOPED_TRACE(args.front());
    TerminalProcess::Options o = In(base, args);
    if (args.front() == "--print") o.out = Stream::Pipe;
    TerminalProcess p(o);
    EXPECT_EQ(test::ExitCode(p.Wait()), 1);
    EXPECT_NE(p.Err().find("QUICKCFG.DAT is missing!\n" + lookedIn), std::string::npos) << p.Err();
    EXPECT_EQ(p.TerminalBytes(), "");
  }
}

// -d and --dir work in the directory named; the working directory stays as
// it is. Save is E, then Enter on " Save ".
TEST(NvmanProcessTest, DirOptionWorksInTheDirectoryNamed) {
  for (const char* form : {"-d", "--dir", "--dir="}) {
    SCOPED_TRACE(form);
    test::ScratchDir cwd, data;
    GiveDataFiles(data);
    const std::string flag = form;
    const std::vector<std::string> args =
        flag.back() == '=' ? std::vector<std::string>{flag + data.Path().string()}
                           : std::vector<std::string>{flag, data.Path().string()};
    TerminalProcess p(In(cwd, args));
    ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
    p.Type("E");
    p.Type("\r");
    EXPECT_EQ(test::ExitCode(p.Wait()), 0) << p.Err();
    const std::string saved = data.Read("norva.ctl");
    EXPECT_EQ(saved.substr(0, saved.find('\n')), "; Norva.ctl generated by Norva Manager 3.00\r");
    EXPECT_NE(saved.find("NODE 2:280/1"), std::string::npos) << saved;
    EXPECT_TRUE(cwd.List().empty());
  }
}

// A session run with standard error closed: no file the program opens takes
// its place, so the report of the Save goes nowhere instead of into the lock
// file, and the Save itself is whole.
TEST(NvmanProcessTest, AClosedStandardErrorTakesNoFile) {
  test::ScratchDir dir;
  GiveDataFiles(dir);
  dir.Write("norva.ctl", "; the sysop's own\r\nLOGPATH C:\\LOG\r\n");  // the report has a line to tell
  TerminalProcess::Options o = In(dir, {});
  o.errClosed = true;
  TerminalProcess p(o);
  ASSERT_TRUE(p.WaitFor(ShowsMainScreen));
  p.Type("E");
  p.Type("\r");
  EXPECT_EQ(test::ExitCode(p.Wait()), 0);
  EXPECT_FALSE(dir.Has("nvman.lock"));
  EXPECT_NE(dir.Read("norva.ctl").find("LOGPATH C:\\LOG\r\n"), std::string::npos);
  EXPECT_EQ(dir.Read("norva.ctl.bak"), "; the sysop's own\r\nLOGPATH C:\\LOG\r\n");
}

// A session leaves the data directory as it found it, whichever way it ends:
// names, bytes, modes, owners and times, its own included. A Save changes the
// control file and makes its backup, and nothing else. A lock file left by a
// copy that was killed is taken over without a word and is gone at the end.
TEST(NvmanProcessTest, EveryWayOutLeavesTheDirectoryAsFound) {
  struct Case {
    const char* name;
    bool leftOver;       // a killed copy's lock file is there at the start
    std::string keys;    // typed at the main screen; empty: ended by the signal
    int signal;
    int status;
    std::set<std::string> changed;
  };
  const std::set<std::string> saved = {"norva.ctl", "norva.ctl.bak"};
  const std::vector<Case> cases = {
      {"Quit", false, "E\x1b[B\r", 0, 0, {}},
      {"Save", false, "E\r", 0, 0, saved},
      {"SIGTERM", false, "", SIGTERM, 128 + SIGTERM, {}},
      {"SIGHUP", false, "", SIGHUP, 128 + SIGHUP, {}},
      {"SIGINT", false, "", SIGINT, 128 + SIGINT, {}},
      {"Quit after a killed copy", true, "E\x1b[B\r", 0, 0, {"nvman.lock"}},
      {"Save after a killed copy", true, "E\r", 0, 0, {"nvman.lock", "norva.ctl", "norva.ctl.bak"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    GiveDataFiles(dir);
    dir.Write("FILES.BBS", "the board's own file\r\n");
    fs::permissions(dir.Path() / "norva.ctl", fs::perms(0640));
    fs::permissions(dir.Path() / "FILES.BBS", fs::perms(0600));
    fs::create_symlink("FILES.BBS", dir.Path() / "files.lnk");
    if (c.leftOver) {
      dir.Write("nvman.lock", "");
      fs::permissions(dir.Path() / "nvman.lock", fs::perms(0600));
    }
    const test::DirectoryPicture before = test::PictureOf(dir.Path());
    TerminalProcess p(In(dir, {}));
    ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
    EXPECT_TRUE(dir.Has("nvman.lock")) << "no lock while the session runs";
    int status = 0;
    if (c.keys.empty()) {
      status = p.Kill(c.signal);
    } else {
      p.Type(c.keys);
      status = p.Wait();
    }
    EXPECT_EQ(test::ExitCode(status), c.status) << p.Err();
    EXPECT_FALSE(dir.Has("nvman.lock"));
    EXPECT_EQ(test::Differences(before, test::PictureOf(dir.Path()), c.changed), "");
    if (c.changed.count("norva.ctl")) {
      EXPECT_TRUE(dir.Has("norva.ctl.bak"));
      EXPECT_NE(dir.Read("norva.ctl").find("LOGPATH C:\\LOG\r\n"), std::string::npos);
    }
  }
}

// A copy killed in its Save leaves its lock file and the temporary files of
// the save: the next copy takes the lock file over and removes those files
// at once, even if it only quits.
TEST(NvmanProcessTest, TheNextCopyRemovesWhatAKilledSaveLeft) {
  test::ScratchDir dir;
  GiveDataFiles(dir);
  const test::DirectoryPicture found = test::PictureOf(dir.Path());
  dir.Write("nvman.lock", "");
  for (const char* left : {".norva.ctl.nvman-AbC123", ".norva.ctl.bak.nvman-XyZ789"}) dir.Write(left, "half");
  TerminalProcess p(In(dir, {}));
  ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
  p.Type("E\x1b[B\r");
  EXPECT_EQ(test::ExitCode(p.Wait()), 0) << p.Err();
  EXPECT_EQ(p.Err(), "");
  const test::DirectoryPicture after = test::PictureOf(dir.Path());
  EXPECT_EQ(test::Differences(found, after, {"."}), "") << "what the killed copy left is gone";
}

// Monochrome from -m, --mono and the DOS argument M: the highlighted menu-bar
// item is white on black rather than white on red.
TEST(NvmanProcessTest, MonochromeFromTheOptionsAndTheDosArgument) {
  struct Case {
    std::vector<std::string> args;
    bool mono;
  };
  for (const Case& c : {Case{{}, false}, Case{{"M"}, true}, Case{{"m"}, true}, Case{{"-m"}, true},
                        Case{{"--mono"}, true}, Case{{"M", "X"}, false}, Case{{"--mono", "X"}, true},
                        Case{{"--utf8", "-m"}, true}}) {
    std::string line;
    for (const std::string& a : c.args) line += "[" + a + "]";
    SCOPED_TRACE(line);
    test::ScratchDir dir;
    GiveDataFiles(dir);
    TerminalProcess p(In(dir, c.args));
    ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
    const test::TerminalModel::Cell& bar = p.Screen().At(1, 21);
    EXPECT_EQ(bar.bg == 1, !c.mono) << "background " << bar.bg;  // ANSI 1 is red
    EXPECT_EQ(test::ExitCode(p.Kill(SIGTERM)), 128 + SIGTERM);
  }
}

// The LogPath box (N, Down to LogPath, Enter, Enter), its value C:\LOG on
// row 3 from column 20.
bool ShowsLogPathBox(const test::TerminalModel& t) { return test::TerminalText(t, 3, 20, 25) == "C:\\LOG"; }

void OpenLogPathBox(TerminalProcess& p) {
  ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
  p.Type("N");
  std::string down;
  for (std::size_t i = 0; i < test::DownsToSetting("LogPath").size(); ++i) down += "\x1bOB";
  p.Type(down + "\r\r");
  ASSERT_TRUE(p.WaitFor(ShowsLogPathBox)) << test::TerminalText(p.Screen(), 3, 1, 80);
}

// st with the keypad in numeric mode sends CSI P for Delete, CSI 4h for
// Insert and CSI J for Ctrl-End: in the LogPath box they delete, switch to
// insert mode and blank to the end.
TEST(NvmanProcessTest, StsEditingKeysWorkInTheLineEditor) {
  test::ScratchDir dir;
  GiveDataFiles(dir);
  TerminalProcess::Options o = In(dir, {});
  o.term = "st-256color";
  TerminalProcess p(o);
  OpenLogPathBox(p);
  p.Type("\x1b[P");          // Delete at the start: ":\LOG"
  p.Type("\x1b[4hX");        // Insert, then X: "X:\LOG"
  p.Type("\x1bOC\x1bOC\x1b[J");  // two to the right, Ctrl-End: "X:\"
  ASSERT_TRUE(p.WaitFor([](const test::TerminalModel& t) { return test::TerminalText(t, 3, 20, 26) == "X:\\    "; }))
      << test::TerminalText(p.Screen(), 3, 20, 26);
  EXPECT_EQ(p.Screen().Row(), 3);
  EXPECT_EQ(p.Screen().Col(), 23) << "Ctrl-End leaves the cursor where it is";
  EXPECT_TRUE(p.Screen().Errors().empty()) << p.Screen().Errors().front();
  p.Kill(SIGTERM);
}

// Alt with a letter is an extended key the menu bar ignores and the line
// editor refuses with the bell, as a character CP437 lacks is: neither ends
// the edit nor types anything.
TEST(NvmanProcessTest, AltLettersAndForeignCharactersAreRefusedKeys) {
  test::ScratchDir dir;
  GiveDataFiles(dir);
  TerminalProcess p(In(dir, {}));
  ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
  p.Type("\x1bx\x1bn");
  p.Type("\x1bOC");  // Right: Norva highlighted, as it would not be in the Save/Quit dialog
  ASSERT_TRUE(p.WaitFor([](const test::TerminalModel& t) { return t.At(1, 41).bg == 1; }))
      << test::TerminalText(p.Screen(), 3, 1, 80);
  EXPECT_EQ(test::TerminalText(p.Screen(), 3, 60, 65), "░░░░░░") << "no Save/Quit dialog";
  EXPECT_EQ(p.Screen().Bells(), 0) << "the menu bar ignores other keys without a word";
  p.Type("\x1b[D");  // back to Configure
  ASSERT_TRUE(p.WaitFor([](const test::TerminalModel& t) { return t.At(1, 21).bg == 1; }));
  OpenLogPathBox(p);
  int bells = 0;
  for (const char* typed : {"\x1bn", "\xe2\x82\xac", "\xc3\xa9"}) {
    SCOPED_TRACE(test::TerminalText(p.Screen(), 3, 20, 25));
    p.Type(typed);
    ++bells;
    ASSERT_TRUE(p.WaitFor([bells](const test::TerminalModel& t) { return t.Bells() == bells; }));
    EXPECT_TRUE(ShowsLogPathBox(p.Screen()));
    EXPECT_EQ(p.Screen().Col(), 20);
  }
  p.Kill(SIGTERM);
}

// --cp437 and --utf8 choose the bytes of the glyphs, also against what TERM
// would choose: the double line of row 2 is 0xCD in CP437, E2 95 90 in UTF-8.
TEST(NvmanProcessTest, CharsetOptionsChooseTheBytesSent) {
  struct Case {
    const char* term;
    std::vector<std::string> args;
    Charset sent;
  };
  for (const Case& c : {Case{"xterm-256color", {}, Charset::Utf8}, Case{"xterm-256color", {"--cp437"}, Charset::Cp437},
                        Case{"ansi", {}, Charset::Cp437}, Case{"ansi", {"--utf8"}, Charset::Utf8},
                        Case{"ansi", {"--utf8", "--cp437"}, Charset::Cp437}}) {
    SCOPED_TRACE(std::string(c.term) + (c.args.empty() ? "" : " " + c.args.back()));
    test::ScratchDir dir;
    GiveDataFiles(dir);
    TerminalProcess::Options o = In(dir, c.args);
    o.term = c.term;
    o.charset = c.sent;
    TerminalProcess p(o);
    ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
    // The model reads the bytes as sent: a glyph in UTF-8, the CP437 byte itself.
    EXPECT_EQ(p.Screen().At(2, 1).ch, c.sent == Charset::Utf8 ? U'═' : U'\xCD');
    const bool utf8Line = p.TerminalBytes().find("\xE2\x95\x90") != std::string::npos;
    EXPECT_EQ(utf8Line, c.sent == Charset::Utf8);
    EXPECT_TRUE(p.Screen().Errors().empty()) << p.Screen().Errors().front();
    p.Kill(SIGTERM);
  }
}

// Help pages come from the data directory's nv_man.hlp, else from the one
// installed beside the program (share/nvman below the bin folder it lies in),
// else from the pages built into it; none is created. The program is copied
// into an installation of its own for this. N, then Space, opens the node
// screen, which shows help page 1 in a box from row 15.
TEST(NvmanProcessTest, HelpPagesComeFromTheDataDirectoryTheInstallationOrTheProgram) {
  test::ScratchDir prefix;
  fs::create_directories(prefix.Path() / "bin");
  fs::copy_file(test::TargetBinary("nvman"), prefix.Path() / "bin" / "nvman");
  const fs::path shelf = prefix.Path() / "share" / "nvman";
  test::ScratchDir built;
  fs::copy_file(fs::path(NVMAN_HELP_FILE), built.Path() / "nv_man.hlp");
  const std::string builtInLine = built.Read("nv_man.hlp").substr(0, 62);

  struct Case {
    const char* name;
    bool own, installed;
    std::string shown;
  };
  const std::string ownLine = "The sysop's own help for the node screen";
  const std::string installedLine = "The installed help for the node screen";
  for (const Case& c : {Case{"its own and an installed one", true, true, ownLine},
                        Case{"an installed one only", false, true, installedLine},
                        Case{"none", false, false, builtInLine}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(prefix.Path() / "share");
    if (c.installed) {
      fs::create_directories(shelf);
      std::ofstream(shelf / "nv_man.hlp", std::ios::binary) << test::HelpFileBytes({{1, {installedLine}}});
    }
    test::ScratchDir dir;
    GiveDataFiles(dir);
    if (c.own) dir.Write("nv_man.hlp", test::HelpFileBytes({{1, {ownLine}}}));
    // A session adds no file, its lock file included.
    const std::vector<std::string> after = dir.List();

    TerminalProcess::Options o = In(dir, {});
    std::vector<std::string> command = test::TargetCommand(prefix.Path() / "bin" / "nvman");
    o.program = command.front();
    o.args.insert(o.args.begin(), command.begin() + 1, command.end());
    TerminalProcess p(o);
    ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
    p.Type("N");
    p.Type(" ");
    std::string want = c.shown;
    want.resize(62, ' ');
    EXPECT_TRUE(p.WaitFor([&](const test::TerminalModel& t) { return test::TerminalText(t, 16, 9, 70) == want; }))
        << "row 16: " << test::TerminalText(p.Screen(), 16, 1, 80);
    p.Kill(SIGTERM);
    EXPECT_EQ(dir.List(), after);
  }
}


// Where no screen can be drawn (TERM unset, empty or dumb) the program says
// what to set and ends with status 2 before it sends a byte or touches a
// file; --help and --print need no terminal and run all the same.
TEST(NvmanProcessTest, NoScreenWhereTermCannotDrawOne) {
  struct Case {
    std::optional<std::string> term;
    const char* what;
  };
  const std::string rest =
      "; nvman draws a full screen: set TERM to the name of the terminal (such as xterm-256color, linux or vt220), "
      "or use --print, which needs none\n";
  for (const Case& c : {Case{std::nullopt, "TERM is not set"}, Case{"", "TERM is empty"},
                        Case{"dumb", "TERM is dumb, a terminal that cannot place the cursor"}}) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    GiveDataFiles(dir);
    const std::vector<std::string> before = dir.List();
    TerminalProcess::Options o = In(dir, {});
    o.term = c.term;
    TerminalProcess p(o);
    EXPECT_EQ(test::ExitCode(p.Wait()), 2);
    EXPECT_EQ(p.Err(), "nvman: " + std::string(c.what) + rest);
    EXPECT_EQ(p.TerminalBytes(), "");
    EXPECT_EQ(dir.List(), before) << "not even NVM.CFG or a lock is made";

    for (const char* option : {"--help", "--print"}) {
      o.args = {option};
      o.out = Stream::Pipe;
      TerminalProcess needsNone(o);
      EXPECT_EQ(test::ExitCode(needsNone.Wait()), 0) << option << ": " << needsNone.Err();
      EXPECT_NE(needsNone.Out(), "") << option;
      o.out = Stream::Terminal;
    }
  }
}

// A TERM that no profile knows gets the plain ANSI profile (8 colours, the
// common moves, no erase, no cursor style, no REP), and a line on standard
// error once the terminal is given back; a known one gets no such line.
TEST(NvmanProcessTest, AnUnknownTermIsDrawnForAPlainAnsiTerminalAndSaidSo) {
  for (const char* term : {"frobterm-256color", "xterm-256color"}) {
    SCOPED_TRACE(term);
    const bool known = std::string(term) == "xterm-256color";
    test::ScratchDir dir;
    GiveDataFiles(dir);
    TerminalProcess::Options o = In(dir, {});
    o.term = term;
    TerminalProcess p(o);
    ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
    EXPECT_EQ(p.Err(), "") << "nothing while the screen is up";
    p.Type("E");
    p.Type("\x1b[B");
    p.Type("\r");  // Quit
    EXPECT_EQ(test::ExitCode(p.Wait()), 0);
    const std::string notice = "nvman: TERM=" + std::string(term) +
                               " is a terminal nvman does not know; the screen was drawn for a plain ANSI one (set "
                               "TERM to the terminal's name, such as xterm-256color)\n";
    EXPECT_EQ(p.Err(), known ? "" : notice);
    // What the profile allows: the 16 colours, erasing, cursor styles, REP.
    std::set<char> finals;
    bool sixteen = false;
    for (const std::string& seq : CsiSequences(p.TerminalBytes())) {
      finals.insert(seq.back());
      if (seq.back() == 'm' && (seq.find("9") == 0 || seq.find("10") == 0 || seq.find(";9") != std::string::npos ||
                                seq.find(";10") != std::string::npos)) {
        sixteen = true;
      }
    }
    EXPECT_EQ(sixteen, known);
    for (char final : {'X', 'q', 'b'}) EXPECT_EQ(finals.count(final) == 1, known) << "CSI ... " << final;
  }
}

// The locale's codeset chooses the glyphs: UTF-8 where it is UTF-8, else the
// VT100 line-drawing set with ASCII (under LANG=C: no byte above 7Fh);
// LC_ALL before LC_CTYPE before LANG; --charset by hand.
TEST(NvmanProcessTest, TheLocaleChoosesTheGlyphs) {
  struct Case {
    const char* lang;
    std::vector<std::string> environment;
    std::vector<std::string> args;
    Charset sent;
    char32_t line;  // the double line of row 2 as the terminal shows it
  };
  const std::vector<Case> cases = {
      {"C.UTF-8", {}, {}, Charset::Utf8, U'═'},
      {"C", {}, {}, Charset::Vt100, U'─'},
      {"POSIX", {}, {}, Charset::Vt100, U'─'},
      {"C.UTF-8", {"LC_ALL=C"}, {}, Charset::Vt100, U'─'},
      {"C", {"LC_CTYPE=C.UTF-8"}, {}, Charset::Utf8, U'═'},
      {"C.UTF-8", {"LC_CTYPE=C", "LC_ALL=C.UTF-8"}, {}, Charset::Utf8, U'═'},
      {"xx_YY.ISO-8859-1", {}, {}, Charset::Vt100, U'─'},  // a locale not installed: its name tells
      {"C", {}, {"--charset=utf8"}, Charset::Utf8, U'═'},
      {"C", {}, {"--utf8"}, Charset::Utf8, U'═'},
      {"C.UTF-8", {}, {"--charset=vt100"}, Charset::Vt100, U'─'},
      {"C.UTF-8", {}, {"--charset", "ascii"}, Charset::Ascii, U'='},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CaseName(std::string("LANG=") + c.lang, c.environment, c.args));
    test::ScratchDir dir;
    GiveDataFiles(dir);
    TerminalProcess::Options o = In(dir, c.args);
    o.lang = c.lang;
    o.environment = c.environment;
    o.charset = c.sent;
    TerminalProcess p(o);
    ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
    ASSERT_TRUE(p.WaitFor([&](const test::TerminalModel& t) { return t.Shown(24, 80) == c.line; }))
        << test::TerminalText(p.Screen(), 24, 1, 80);
    EXPECT_EQ(p.Screen().Shown(2, 1), c.line);
    EXPECT_EQ(p.Screen().Shown(3, 1), c.sent == Charset::Utf8 ? U'░' : c.sent == Charset::Vt100 ? U'▒' : U':');
    EXPECT_TRUE(p.Screen().Errors().empty()) << p.Screen().Errors().front();
    if (c.sent != Charset::Utf8) {
      // Beyond the question whether the terminal decodes UTF-8 (é, two
      // printable letters in an 8-bit codeset), nothing above ASCII.
      std::string bytes = p.TerminalBytes();
      if (const auto question = bytes.find("\xc3\xa9\x1b[6n"); question != std::string::npos) bytes.erase(question, 2);
      for (unsigned char b : bytes) ASSERT_LT(b, 0x80);
    }
    p.Kill(SIGTERM);
    EXPECT_FALSE(p.Screen().ShiftedOut()) << "the terminal's own characters are back";
  }
}

// REP goes only to a terminal that shows it repeats, whatever TERM says:
// never to one that ignores REP or does not answer (mosh, urxvt reached as
// xterm-256color), never inside tmux or GNU screen, never after --no-rep or in
// raw CP437, always after --rep. A terminal that ignores REP shows the whole
// screen only where none was sent, so every row also shows the screen right.
TEST(NvmanProcessTest, RepGoesOnlyWhereTheTerminalRepeats) {
  struct Case {
    const char* term;
    std::vector<std::string> environment;
    std::vector<std::string> args;
    bool terminalRepeats;
    bool terminalAnswers;
    bool repeats;
  };
  const std::vector<Case> cases = {
      {"xterm-256color", {}, {}, true, true, true},
      {"st-256color", {}, {}, true, true, true},
      {"putty-256color", {}, {}, true, true, true},
      {"xterm-256color", {}, {}, false, true, false},  // urxvt or mosh as xterm
      {"rxvt-unicode-256color", {}, {}, false, true, false},
      {"xterm-256color", {}, {}, false, false, false},  // a terminal that never answers
      {"xterm-256color", {}, {}, true, false, false},
      {"xterm-256color", {}, {"--no-rep"}, true, true, false},
      {"xterm-256color", {"STY=4242.pts-1.host"}, {}, true, true, false},
      {"xterm-256color", {"TMUX=/tmp/tmux-0/default,4242,0"}, {}, true, true, false},
      {"xterm-256color", {}, {"--cp437"}, true, true, false},
      {"linux", {}, {}, true, true, false},
      {"screen-256color", {}, {}, true, true, false},
      {"linux", {}, {"--rep"}, true, false, true},
      {"xterm-256color", {}, {"--no-rep", "--rep"}, true, false, true},
  };
  auto text = [](const test::TerminalModel& t) {
    std::string rows;
    for (int row = 1; row <= 25; ++row) rows += test::TerminalText(t, row, 1, 80) + "\n";
    return rows;
  };
  auto ready = [](const test::TerminalModel& t) { return test::TerminalText(t, 15, 31, 48) == "Norva Manager 3.00"; };
  std::string plain;  // the screen as --no-rep draws it
  {
    test::ScratchDir dir;
    GiveDataFiles(dir);
    TerminalProcess p(In(dir, {"--no-rep"}));
    ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
    ASSERT_TRUE(p.WaitFor(ready));
    plain = text(p.Screen());
    p.Kill(SIGTERM);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(CaseName(c.term, c.environment, c.args) + (c.terminalRepeats ? " repeating" : " not repeating") +
                 (c.terminalAnswers ? "" : ", never answering"));
    test::ScratchDir dir;
    GiveDataFiles(dir);
    TerminalProcess::Options o = In(dir, c.args);
    o.term = c.term;
    o.environment = c.environment;
    o.repeats = c.terminalRepeats;
    o.answers = c.terminalAnswers;
    if (!c.args.empty() && c.args[0] == "--cp437") o.charset = Charset::Cp437;
    TerminalProcess p(o);
    ASSERT_TRUE(p.WaitFor(ShowsMainScreen)) << p.Err();
    ASSERT_TRUE(p.WaitFor(ready));
    EXPECT_EQ(p.Screen().RepeatsSinceClear() > 0, c.repeats);
    if (!c.args.empty() && c.args[0] == "--cp437") continue;  // drawn in other glyphs
    EXPECT_EQ(text(p.Screen()), plain);
    EXPECT_TRUE(p.Screen().Errors().empty()) << p.Screen().Errors().front();
    p.Kill(SIGTERM);
  }
}

}  // namespace
}  // namespace nv
