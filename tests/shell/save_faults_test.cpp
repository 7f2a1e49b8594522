// Faults while the program saves, through the whole program: every single
// system call of a save failing in turn, a directory or a file that may not be
// written, a file-size limit, norva.ctl being a directory, and QUICKCFG.DAT
// changing under the program. After each failure the old file is exactly as it
// was, no temporary file is left, the message names the file and the error,
// and the exit status is not 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "posix/directory_file_system.h"
#include "platform/text_lines.h"
#include "platform/keys.h"
#include "platform/scripted_keyboard.h"
#include "shell/run.h"
#include "support/child_run.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace nv {
namespace {

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(NVMAN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A control file that uses every keyword, so that a save has many bytes to write.
const std::string& OldControlFile() {
  static const std::string text = SourceFile("examples/norva.ctl");
  return text;
}
constexpr const char* kOldMailer = " 1 \r\n";

void GiveFiles(test::ProgramHarness& h) {
  h.GiveQuickCfg({{2, 280, 1, 0}, {2, 280, 1, 1}});
  h.dir.Write("NVM.CFG", kOldMailer);
  h.dir.Write("NORVA.CTL", OldControlFile());
}
const std::vector<std::string> kFiles = {"NORVA.CTL", "NVM.CFG", "QUICKCFG.DAT"};

// The errors each step is made to fail with, in turn.
std::vector<int> ErrorsFor(test::FaultyFiles::Step step) {
  using Step = test::FaultyFiles::Step;
  switch (step) {
    case Step::Create: return {EACCES, ENOSPC, EMFILE, EROFS};
    case Step::Open: return {EACCES, EROFS, ETXTBSY};
    case Step::Write: return {ENOSPC, EIO, EDQUOT, EFBIG, 0};
    case Step::Truncate: return {EIO, EPERM};
    case Step::Flush: return {EIO, ENOSPC};
    case Step::Close: return {EIO, EDQUOT};
    case Step::Rename: return {EXDEV, EACCES, EBUSY, EROFS};
    case Step::Link: return {EPERM, EMLINK, EXDEV};
    case Step::Mode: return {EPERM, EROFS};
    case Step::Owner: return {EPERM};
    case Step::FlushDirectory: return {EIO};
  }
  return {};
}

// A save of the whole program: the keys that lead to it, the file it writes.
struct SaveRoad {
  const char* name;
  std::vector<int> keys;
  std::string file;  // as it is named on disk
  std::size_t chunk;
  bool keepsBackup;  // the control file's save: backup, rescue file, writing in place
};
const std::vector<SaveRoad> kRoads = {
    {"Save", {'E', key::Enter}, "NORVA.CTL", 32, true},
    {"mailer choice", {'C', key::Down, key::Enter, 'E', key::Down, key::Enter}, "NVM.CFG", 2, false},
};

// What a failure of one call of a save leads to.
enum class Survives {
  No,              // the save fails: the old file kept, the new text rescued
  InPlace,         // no file may be created beside the control file, or none renamed over it
  Atomic,          // worked around: a copy for a link, the mode the file system gives, an unflushed directory
  BackupAside,     // the backup's name refuses the rename: the backup goes to the rescue directory
};

Survives WhatFollows(const SaveRoad& road, const test::FaultyFiles::Call& call, int error) {
  using Step = test::FaultyFiles::Step;
  if (call.step == Step::Mode || call.step == Step::FlushDirectory) return Survives::Atomic;
  if (!road.keepsBackup) return Survives::No;
  if (call.step == Step::Link) return Survives::Atomic;
  if (call.step == Step::Create && call.name == "." + road.file + ".nvman-XXXXXX") {
    return error == EACCES || error == EPERM ? Survives::InPlace : Survives::No;
  }
  if (call.step == Step::Rename && call.name == road.file) {
    return error == EACCES || error == EPERM || error == EBUSY ? Survives::InPlace : Survives::No;
  }
  if (call.step == Step::Rename && call.name == road.file + ".bak") return Survives::BackupAside;
  return Survives::No;
}

TEST(SaveFaultsTest, EverySystemCallOfASaveFailingInTurn) {
  int injected = 0, retried = 0, inPlace = 0, workedAround = 0;
  for (const SaveRoad& road : kRoads) {
    // A run without faults gives the calls of the save and the bytes it writes.
    test::ProgramHarness clean;
    GiveFiles(clean);
    clean.keys.Add(road.keys);
    test::FaultyFiles counted(clean.dir.Path(), clean.rescue.Path(), road.chunk);
    ASSERT_EQ(RunProgram("", clean.screen, clean.keys, counted).status, 0) << road.name;
    const std::vector<test::FaultyFiles::Call> calls = counted.calls;
    auto isWrite = [](const test::FaultyFiles::Call& c) { return c.step == test::FaultyFiles::Step::Write; };
    ASSERT_GE(std::count_if(calls.begin(), calls.end(), isWrite), 3)
        << road.name;
    const std::string saved = clean.dir.Read(road.file);

    for (std::size_t at = 0; at < calls.size(); ++at) {
      for (int error : ErrorsFor(calls[at].step)) {
        const std::string what = std::string(road.name) + ", call " + std::to_string(at) + ", errno " +
                                 std::to_string(error);
        test::ProgramHarness h;
        GiveFiles(h);
        h.keys.Add(road.keys);
        test::FaultyFiles files(h.dir.Path(), h.rescue.Path(), road.chunk);
        files.FailCall(static_cast<int>(at), error);
        const ProgramResult r = RunProgram("", h.screen, h.keys, files);
        ++injected;

        const Survives follows = WhatFollows(road, calls[at], error);
        if (follows != Survives::No) {
          // Saved all the same, and the old file is kept.
          EXPECT_EQ(r.status, 0) << what << ": " << r.errorText;
          EXPECT_EQ(h.dir.Read(road.file), saved) << what;
          const std::vector<std::string> kept = h.rescue.List();
          std::vector<std::string> expected = kFiles;
          if (road.keepsBackup && follows != Survives::BackupAside) {
            expected.insert(expected.begin() + 1, road.file + ".bak");
          }
          if (follows == Survives::InPlace) {
            ++inPlace;
            EXPECT_NE(r.reportText.find("was written in place, not atomically"), std::string::npos) << what;
            if (calls[at].step == test::FaultyFiles::Step::Create) {
              // No backup could be made beside it, and the old text held nothing that needs keeping.
              expected = kFiles;
              EXPECT_NE(r.reportText.find("nvman: no backup is kept: none could be made beside"), std::string::npos)
                  << what << ": " << r.reportText;
            }
            EXPECT_EQ(kept.size(), 0u) << what << ": the write in place left files in the rescue directory";
          } else if (follows == Survives::BackupAside) {
            ++workedAround;
            ASSERT_EQ(kept.size(), 1u) << what;
            EXPECT_EQ(h.rescue.Read(kept[0]), OldControlFile()) << what;
            EXPECT_NE(r.reportText.find("; the file as it was is kept in " + (h.rescue.Path() / kept[0]).string()),
                      std::string::npos)
                << what << ": " << r.reportText;
          } else {
            ++workedAround;
            EXPECT_EQ(kept.size(), 0u) << what;
            EXPECT_EQ(r.reportText.find("in place"), std::string::npos) << what << ": " << r.reportText;
          }
          if (road.keepsBackup && follows != Survives::BackupAside && expected != kFiles) {
            EXPECT_EQ(h.dir.Read(road.file + ".bak"), OldControlFile()) << what;
          }
          EXPECT_EQ(h.dir.List(), expected) << what;
          continue;
        }
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.errorText.rfind(road.file, 0), 0u) << what << ": " << r.errorText;
        const std::string cause = std::strerror(error == 0 ? ENOSPC : error);
        EXPECT_NE(r.errorText.find(cause), std::string::npos) << what << ": " << r.errorText;
        EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile()) << what;
        EXPECT_EQ(h.dir.Read("NVM.CFG"), kOldMailer) << what;
        // No temporary file is left; the backup, if it was made before the
        // failure, is the old file whole.
        std::vector<std::string> expected = kFiles;
        if (h.dir.Has("NORVA.CTL.bak")) {
          EXPECT_EQ(h.dir.Read("NORVA.CTL.bak"), OldControlFile()) << what;
          expected.insert(expected.begin() + 1, "NORVA.CTL.bak");
        }
        EXPECT_EQ(h.dir.List(), expected) << what << ": a temporary file was left";
        // A failed Save keeps the text it was to write, and says where; a
        // failure of NVM.CFG keeps the settings as a Save would have written
        // them.
        const std::vector<std::string> kept = h.rescue.List();
        ASSERT_EQ(kept.size(), 1u) << what;
        EXPECT_NE(r.errorText.find((h.rescue.Path() / kept[0]).string()), std::string::npos) << what;
        if (road.keepsBackup) {
          EXPECT_EQ(h.rescue.Read(kept[0]), saved) << what;
        } else {
          EXPECT_NE(r.errorText.find("; nothing was saved: the settings as edited are in "), std::string::npos)
              << what << ": " << r.errorText;
          EXPECT_EQ(h.rescue.Read(kept[0]).rfind("; Norva.ctl generated by Norva Manager 3.00\r\n", 0), 0u) << what;
        }
      }
      // An interrupted write is tried again: the save goes through.
      if (calls[at].step == test::FaultyFiles::Step::Write) {
        test::ProgramHarness h;
        GiveFiles(h);
        h.keys.Add(road.keys);
        test::FaultyFiles files(h.dir.Path(), h.rescue.Path(), road.chunk);
        files.FailCall(static_cast<int>(at), EINTR);
        const ProgramResult r = RunProgram("", h.screen, h.keys, files);
        ++retried;
        EXPECT_EQ(r.status, 0) << road.name << ", EINTR at call " << at << ": " << r.errorText;
        EXPECT_EQ(h.dir.Read(road.file), saved) << road.name << ", EINTR at call " << at;
        std::vector<std::string> expected = kFiles;
        if (road.keepsBackup) expected.insert(expected.begin() + 1, road.file + ".bak");
        EXPECT_EQ(h.dir.List(), expected);
      }
    }
  }
  RecordProperty("faults_injected", injected + retried);
  std::printf("[ faults   ] %d failing calls injected into saves, each survived (%d by writing in place, %d worked "
              "around); %d interrupted writes retried\n",
              injected, inPlace, workedAround, retried);
}

TEST(SaveFaultsTest, EverySystemCallOfASaveInPlaceFailingInTurnLosesNothing) {
  // The control file is mounted over: it cannot be renamed over, only written in place.
  const SaveRoad& road = kRoads[0];
  test::ProgramHarness clean;
  GiveFiles(clean);
  clean.keys.Add(road.keys);
  test::FaultyFiles counted(clean.dir.Path(), clean.rescue.Path(), road.chunk);
  counted.MountOver(road.file);
  const ProgramResult ok = RunProgram("", clean.screen, clean.keys, counted);
  ASSERT_EQ(ok.status, 0) << ok.errorText;
  EXPECT_NE(ok.reportText.find("NORVA.CTL was written in place, not atomically: the new file could not be renamed "
                               "over it (Device or resource busy)"),
            std::string::npos)
      << ok.reportText;
  const std::string saved = clean.dir.Read(road.file);
  std::size_t firstInPlace = 0;
  for (std::size_t i = 0; i < counted.calls.size(); ++i) {
    if (counted.calls[i].step == test::FaultyFiles::Step::Rename && counted.calls[i].name == road.file) {
      firstInPlace = i + 1;
    }
  }
  ASSERT_GT(firstInPlace, 0u);
  // In turn: the rescue file, a copy of the old file as the backup (the first
  // one, a second name of the file, would be written over with it), the note
  // of the write, the write in place. Each call belongs to the file it follows.
  enum class Part { Rescue, Backup, Note, Write };
  std::vector<Part> parts(counted.calls.size(), Part::Rescue);
  Part part = Part::Rescue;
  for (std::size_t i = firstInPlace; i < counted.calls.size(); ++i) {
    const test::FaultyFiles::Call& c = counted.calls[i];
    if (c.step == test::FaultyFiles::Step::Create) {
      part = c.name == "nvman-NORVA.CTL-XXXXXX"              ? Part::Rescue
             : c.name == ".NORVA.CTL.bak.nvman-XXXXXX"       ? Part::Backup
             : c.name.rfind("nvman-NORVA.CTL.in-place-", 0) == 0 ? Part::Note
                                                             : part;
    }
    if (c.step == test::FaultyFiles::Step::Open) part = Part::Write;
    parts[i] = part;
  }
  ASSERT_EQ(parts.back(), Part::Write);
  const std::vector<std::string> withBackup = {"NORVA.CTL", "NORVA.CTL.bak", "NVM.CFG", "QUICKCFG.DAT"};
  int injected = 0;
  for (std::size_t at = firstInPlace; at < counted.calls.size(); ++at) {
    for (int error : ErrorsFor(counted.calls[at].step)) {
      const std::string what = "call " + std::to_string(at) + ", errno " + std::to_string(error);
      test::ProgramHarness h;
      GiveFiles(h);
      h.keys.Add(road.keys);
      test::FaultyFiles files(h.dir.Path(), h.rescue.Path(), road.chunk);
      files.MountOver(road.file);
      files.FailCall(static_cast<int>(at), error);
      const ProgramResult r = RunProgram("", h.screen, h.keys, files);
      ++injected;
      const std::vector<std::string> kept = h.rescue.List();
      switch (parts[at]) {
        case Part::Rescue:
          // The rescue file could not be made: the file is not touched at all.
          EXPECT_EQ(r.status, 1) << what;
          EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile()) << what;
          EXPECT_EQ(kept.size(), 0u) << what;
          EXPECT_NE(r.errorText.find("so it was not written in place either"), std::string::npos) << r.errorText;
          break;
        case Part::Backup:
          if (counted.calls[at].step == test::FaultyFiles::Step::Mode) {
            // The copy keeps the mode it was made with.
            EXPECT_EQ(r.status, 0) << what << ": " << r.errorText;
            EXPECT_EQ(h.dir.Read("NORVA.CTL.bak"), OldControlFile()) << what;
            EXPECT_EQ(h.dir.List(), withBackup) << what;
          } else {
            // No copy beside it: the old text went to the rescue directory
            // for the write, and holds nothing that needs keeping after it.
            EXPECT_EQ(r.status, 0) << what << ": " << r.errorText;
            EXPECT_EQ(h.dir.List(), kFiles) << what;
            EXPECT_NE(r.reportText.find("nvman: no backup is kept"), std::string::npos) << what << r.reportText;
          }
          EXPECT_EQ(h.dir.Read("NORVA.CTL"), saved) << what;
          EXPECT_EQ(kept.size(), 0u) << what;
          break;
        case Part::Note:
          // No note of the write could be kept: the file is not touched.
          EXPECT_EQ(r.status, 1) << what;
          EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile()) << what;
          EXPECT_NE(r.errorText.find("no note of a write in place could be kept"), std::string::npos) << r.errorText;
          ASSERT_EQ(kept.size(), 1u) << what;
          EXPECT_EQ(h.rescue.Read(kept[0]), saved) << what;
          EXPECT_EQ(h.dir.List(), withBackup) << what;
          break;
        case Part::Write: {
          // Whatever the file holds now, the old one and the new text are both
          // kept, and once the file was touched the note stays for the next start.
          EXPECT_EQ(r.status, 1) << what;
          EXPECT_EQ(h.dir.Read("NORVA.CTL.bak"), OldControlFile()) << what;
          const bool touched = counted.calls[at].step != test::FaultyFiles::Step::Open;
          ASSERT_EQ(kept.size(), touched ? 2u : 1u) << what;
          const std::string rescue = kept[0].find(".in-place-") == std::string::npos ? kept[0] : kept[1];
          EXPECT_EQ(h.rescue.Read(rescue), saved) << what;
          EXPECT_NE(r.errorText.find("the text that was to be saved is in " + (h.rescue.Path() / rescue).string()),
                    std::string::npos)
              << what << ": " << r.errorText;
          EXPECT_EQ(r.errorText.find("nvman will not start on it again") != std::string::npos, touched)
              << what << ": " << r.errorText;
          EXPECT_EQ(h.dir.List(), withBackup) << what;
          break;
        }
      }
    }
  }
  std::printf("[ faults   ] %d failing calls injected into saves in place, nothing lost\n", injected);
}

using test::BecomeUnprivileged;
using test::ChildRun;
using test::RunInChild;

void ChmodOrThrow(const std::filesystem::path& p, mode_t mode) {
  if (::chmod(p.c_str(), mode) != 0) throw std::runtime_error("chmod " + p.string());
}

// The rescue file's path in the message, and its contents.
std::string RescuedText(const test::ProgramHarness& h, const std::string& message) {
  const std::vector<std::string> kept = h.rescue.List();
  if (kept.size() != 1) return std::string("(").append(std::to_string(kept.size())).append(" files kept)");
  const std::string named = "the text that was to be saved is in " + (h.rescue.Path() / kept[0]).string();
  if (message.find(named) == std::string::npos) {
    return "(the message does not name " + kept[0] + ")";
  }
  return h.rescue.Read(kept[0]);
}

TEST(SaveFaultsTest, ADirectoryOrAFileThatMayNotBeWritten) {
  // What the clean save writes.
  test::ProgramHarness clean;
  GiveFiles(clean);
  clean.Keys({'E', key::Enter});
  ASSERT_EQ(clean.Run().status, 0);
  const std::string saved = clean.dir.Read("NORVA.CTL");

  enum class Expect { InPlaceBackupAside, InPlaceBackupBeside, Refused };
  struct Case {
    const char* name;
    mode_t dirMode, fileMode;
    bool needsRoot;  // the file must belong to another user than the one saving
    Expect expect;
    const char* error;  // when refused
  };
  const std::vector<Case> cases = {
      // No file may be created beside it: written in place, the backup in the rescue directory.
      {"directory read-only, the file writable", 0555, 0666, false, Expect::InPlaceBackupAside, ""},
      // Another user's file in a sticky directory cannot be renamed over, only written.
      {"sticky directory, someone else's writable file", 01777, 0666, true, Expect::InPlaceBackupBeside, ""},
      {"control file read-only in a writable directory", 0777, 0444, false, Expect::Refused,
       "NORVA.CTL: could not be written (write-protected)"},
      {"control file read-only in a read-only directory", 0555, 0444, false, Expect::Refused,
       "NORVA.CTL: could not be written (write-protected)"},
      {"someone else's control file in a writable directory", 0777, 0644, true, Expect::Refused,
       "NORVA.CTL: could not be written (Permission denied)"},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) continue;
    test::ProgramHarness h;
    GiveFiles(h);
    h.Keys({'E', key::Enter});
    ChmodOrThrow(h.dir.Path() / "NORVA.CTL", c.fileMode);
    ChmodOrThrow(h.dir.Path(), c.dirMode);
    ChmodOrThrow(h.rescue.Path(), 01777);  // as /tmp: anyone may keep a file there, none swap another's
    const ChildRun run = RunInChild([&h] {
      ChildRun child;
      if (!BecomeUnprivileged()) return ChildRun{true, "cannot give up root to test permissions", {}};
      child.result = RunProgram("", h.screen, h.keys, h.files);
      return child;
    });
    ChmodOrThrow(h.dir.Path(), 0755);
    if (run.skipped) GTEST_SKIP() << run.skipReason;
    switch (c.expect) {
      case Expect::InPlaceBackupAside:
      case Expect::InPlaceBackupBeside: {
        EXPECT_EQ(run.result.status, 0) << c.name << ": " << run.result.errorText;
        EXPECT_EQ(h.dir.Read("NORVA.CTL"), saved) << c.name;
        EXPECT_NE(run.result.reportText.find("NORVA.CTL was written in place, not atomically"), std::string::npos)
            << c.name << ": " << run.result.reportText;
        const std::vector<std::string> kept = h.rescue.List();
        if (c.expect == Expect::InPlaceBackupAside) {
          // The old text was kept in the rescue directory while the file was
          // written; it held nothing Save leaves out, so nothing stays there.
          EXPECT_EQ(h.dir.List(), kFiles) << c.name;
          EXPECT_EQ(kept, std::vector<std::string>{}) << c.name << ": left in the rescue directory";
          EXPECT_NE(run.result.reportText.find("nvman: no backup is kept: none could be made beside NORVA.CTL "
                                               "(NORVA.CTL.bak: no file may be created beside it), and the file "
                                               "as it was held nothing that Save leaves out\n"),
                    std::string::npos)
              << run.result.reportText;
        } else {
          EXPECT_EQ(kept.size(), 0u) << c.name;
          EXPECT_EQ(h.dir.Read("NORVA.CTL.bak"), OldControlFile()) << c.name;
          EXPECT_EQ(h.dir.List(), (std::vector<std::string>{"NORVA.CTL", "NORVA.CTL.bak", "NVM.CFG", "QUICKCFG.DAT"}))
              << c.name;
        }
        break;
      }
      case Expect::Refused:
        EXPECT_EQ(run.result.status, 1) << c.name;
        EXPECT_EQ(run.result.errorText.rfind(std::string(c.error) + "; ", 0), 0u)
            << c.name << ": " << run.result.errorText;
        EXPECT_EQ(RescuedText(h, run.result.errorText), saved) << c.name;
        EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile()) << c.name;
        EXPECT_EQ(h.dir.List(), kFiles) << c.name;
        break;
    }
  }
}

TEST(SaveFaultsTest, AWriteProtectedFileIsNotReplacedEvenByRoot) {
  // No write bit for anyone: refused whoever saves, root included, which access() would let through.
  const std::vector<SaveRoad>& roads = kRoads;
  for (const SaveRoad& road : roads) {
    test::ProgramHarness h;
    GiveFiles(h);
    h.keys.Add(road.keys);
    ChmodOrThrow(h.dir.Path() / road.file, 0444);
    const ProgramResult r = h.Run();
    EXPECT_EQ(r.status, 1) << road.name;
    EXPECT_EQ(r.errorText.rfind(road.file + ": could not be written (write-protected)", 0), 0u)
        << road.name << ": " << r.errorText;
    EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile()) << road.name;
    EXPECT_EQ(h.dir.Read("NVM.CFG"), kOldMailer) << road.name;
    EXPECT_EQ(h.dir.List(), kFiles) << road.name;
    if (road.keepsBackup) {
      EXPECT_NE(RescuedText(h, r.errorText).find("\r\nNODE 2:280/1 280/1.1\r\n"), std::string::npos);
    }
  }
}

TEST(SaveFaultsTest, TheRescueDirectorysNameIsShownAsPrintableText) {
  // TMPDIR comes from outside: a name holding control bytes must not act on the terminal.
  test::ProgramHarness h;
  GiveFiles(h);
  const std::filesystem::path hostile = h.rescue.Path() / "tmp\x1b]0;owned\x07\x1b[2J";
  std::filesystem::create_directory(hostile);
  ChmodOrThrow(h.dir.Path() / "NORVA.CTL", 0444);
  h.Keys({'E', key::Enter});
  DirectoryFileSystem files(h.dir.Path(), hostile);
  const ProgramResult r = RunProgram("", h.screen, h.keys, files);
  EXPECT_EQ(r.status, 1);
  const std::string shown = h.rescue.Path().string() + "/tmp\\x1B]0;owned\\x07\\x1B[2J/nvman-NORVA.CTL-";
  EXPECT_NE(r.errorText.find("; the text that was to be saved is in " + shown), std::string::npos) << r.errorText;
  for (char c : r.errorText) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << static_cast<int>(c);
}

TEST(SaveFaultsTest, AFileSizeLimitStopsTheSaveHalfway) {
  test::ProgramHarness h;
  GiveFiles(h);
  h.Keys({'E', key::Enter});
  const ChildRun run = RunInChild([&h] {
    // The kernel's own short write and EFBIG, not a simulated one.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{200, 200};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return ChildRun{true, "cannot set a file-size limit", {}};
    ChildRun child;
    child.result = RunProgram("", h.screen, h.keys, h.files);
    return child;
  });
  if (run.skipped) GTEST_SKIP() << run.skipReason;
  ASSERT_GT(OldControlFile().size(), 200u);
  EXPECT_EQ(run.result.status, 1);
  // The rescue file meets the same limit; the message says so.
  EXPECT_EQ(run.result.errorText, "NORVA.CTL: could not be written (File too large); the text that was to be saved "
                                  "could not be kept in " + h.rescue.Path().string() +
                                  " either (could not be written (File too large))");
  EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile());
  EXPECT_EQ(h.dir.List(), kFiles);
}

TEST(SaveFaultsTest, NorvaCtlIsADirectory) {
  // At start-up: the reader cannot read it, and the program ends there.
  {
    test::ProgramHarness h;
    h.GiveQuickCfg();
    h.dir.Write("NVM.CFG", kOldMailer);
    std::filesystem::create_directory(h.dir.Path() / "norva.ctl");
    h.Keys({'E', key::Enter});
    const ProgramResult r = h.Run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorText, "norva.ctl: could not be read (it is a directory)");
    EXPECT_EQ(h.keys.Consumed(), 0u);
    EXPECT_EQ(h.dir.List(), (std::vector<std::string>{"NVM.CFG", "QUICKCFG.DAT", "norva.ctl"}));
  }
  // Made a directory after start-up: Save cannot replace it, and leaves it as it is.
  {
    test::ProgramHarness h;
    h.GiveQuickCfg();
    h.dir.Write("NVM.CFG", kOldMailer);
    test::HookedKeyboard keys;
    keys.Add({'E', key::Enter});
    keys.Before(1, [&h] {
      std::filesystem::create_directory(h.dir.Path() / "norva.ctl");
      h.dir.Write("norva.ctl/inside", "kept");
    });
    const ProgramResult r = RunProgram("", h.screen, keys, h.files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorText.rfind("norva.ctl: could not be written (it is a directory); ", 0), 0u) << r.errorText;
    EXPECT_NE(RescuedText(h, r.errorText).find("\r\nNODE\r\n"), std::string::npos);
    EXPECT_EQ(h.dir.Read("norva.ctl/inside"), "kept");
    EXPECT_EQ(h.dir.List(), (std::vector<std::string>{"NVM.CFG", "QUICKCFG.DAT", "norva.ctl"}));
  }
}

TEST(SaveFaultsTest, ATruncatedQuickCfgAtSavingGivesZerosForWhatIsMissing) {
  struct Case {
    std::size_t length;
    const char* nodeLine;
  };
  // Slots 1 and 2 hold 2:280/1 and 2:280/1.1 until the file is cut.
  const std::vector<Case> cases = {
      {0, "NODE"},
      {1335, "NODE 2:0/0"},               // only the zone of slot 1
      {1357, "NODE 2:280/0 0/0"},         // the zones and the net of slot 1
      {1401, "NODE 2:280/1 280/1"},       // the points from slot 2 on are cut off
      {1420, "NODE 2:280/1 280/1.1"},     // one byte short: the last point's high byte
  };
  for (const Case& c : cases) {
    test::ProgramHarness h;
    GiveFiles(h);
    test::HookedKeyboard keys;
    keys.Add({'E', key::Enter});
    keys.Before(1, [&h, &c] { std::filesystem::resize_file(h.dir.Path() / "QUICKCFG.DAT", c.length); });
    const ProgramResult r = RunProgram("", h.screen, keys, h.files);
    EXPECT_EQ(r.status, 0) << c.length << ": " << r.errorText;
    const std::vector<std::string> lines = SplitTextLines(h.dir.Read("NORVA.CTL"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.nodeLine) << c.length;
  }
}

TEST(SaveFaultsTest, AQuickCfgThatCannotBeReadAtSavingEndsTheProgramAndKeepsTheSession) {
  // (A QUICKCFG.DAT that vanished is covered with the other save tests.)
  test::ProgramHarness h;
  GiveFiles(h);
  test::HookedKeyboard keys;
  keys.Add({'E', key::Enter});
  keys.Before(1, [&h] {
    std::filesystem::remove(h.dir.Path() / "QUICKCFG.DAT");
    std::filesystem::create_directory(h.dir.Path() / "QUICKCFG.DAT");
  });
  const ProgramResult r = RunProgram("", h.screen, keys, h.files);
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> kept = h.rescue.List();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(r.errorText, "QUICKCFG.DAT: could not be read (it is a directory); NORVA.CTL was not saved; the text "
                         "that was to be saved is in " + (h.rescue.Path() / kept[0]).string() +
                         ", with the NODE line of NORVA.CTL as nvman read it");
  // The file as the Save would have written it, its NODE line as read.
  EXPECT_EQ(h.rescue.Read(kept[0]), OldControlFile());
  EXPECT_EQ(h.dir.Read("NORVA.CTL"), OldControlFile());
  EXPECT_EQ(h.dir.List(), kFiles);
}

}  // namespace
}  // namespace nv
