// The key storm: over a million random key codes, every code the keyboard can
// deliver, driven through the whole program from start-up, run after run in
// one scratch folder (each run ends at Save, at Quit or when its keys run out,
// which bounds it). After every key the program's state keeps its invariants;
// after every save the file on disk is what was written and reads back to the
// same record; no screen deepens the stack, and memory stays flat.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/transfer.h"
#include "config/control_file.h"
#include "config/nvm_cfg.h"
#include "posix/directory_file_system.h"
#include "platform/keys.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "shell/run.h"
#include "support/harness.h"
#include "support/key_list.h"
#include "support/record_invariants.h"

namespace nv {
namespace {

// NVMAN_STORM_KEYS and NVMAN_STORM_SEED change the storm's size and its keys.
long StormKeys() {
  const char* env = std::getenv("NVMAN_STORM_KEYS");
  return env ? std::max(1L, std::atol(env)) : 1000000;
}
std::uint64_t StormSeed() {
  const char* env = std::getenv("NVMAN_STORM_SEED");
  return env ? std::strtoull(env, nullptr, 0) : 0x5eed2024;
}

// Random keys, weighted so that screens are opened, used and left again.
class KeyDice {
 public:
  explicit KeyDice(std::uint64_t seed) : random_(seed), extended_(test::ExtendedKeys()) {}

  int Roll(bool atMenuBar) {
    // At the menu bar a settings screen is opened more often than the dialog
    // that ends the run.
    if (atMenuBar && Chance(50)) return Pick({'N', 'n', 'C', key::Enter, key::Left, key::Right, key::Home, key::End});
    const int r = Below(100);
    if (r < 9) return key::Esc;
    if (r < 21) return key::Enter;
    if (r < 37) return Chance(50) ? key::Up : key::Down;
    if (r < 42) return Chance(50) ? key::Left : key::Right;
    if (r < 46) return Pick({key::Home, key::End, key::PgUp, key::PgDn});
    if (r < 49) return key::Space;
    if (r < 73) return 33 + Below(94);  // printable ASCII: letters, digits, the path characters
    if (r < 80) {
      return Pick({key::Backspace, key::CtrlBackspace, key::Del, key::Ins, key::Tab, key::ShiftTab,
                   key::CtrlEnter, key::CtrlG, key::CtrlA});
    }
    if (r < 88) return extended_[static_cast<std::size_t>(Below(static_cast<int>(extended_.size())))];
    return 1 + Below(255);  // any character code, the control codes and CP437 included
  }

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  int Pick(std::initializer_list<int> keys) { return *(keys.begin() + Below(static_cast<int>(keys.size()))); }

  std::mt19937_64 random_;
  std::vector<int> extended_;
};

// What the storm has seen.
struct StormLog {
  long keys = 0;
  long runs = 0, saves = 0, quits = 0, exhausted = 0, failed = 0;
  long mailerSaves = 0;
  std::map<ScreenId, long> screens;
  std::ptrdiff_t deepestStack = 0;
  std::vector<std::string> faults;  // the first few, for the report

  void Fault(const std::string& what) {
    if (faults.size() < 10) faults.push_back(what);
  }
};

// Hands out the run's keys and checks the program before each one, that is
// after the program has done all it does with the key before.
class CheckingKeyboard : public ScriptedKeyboard {
 public:
  CheckingKeyboard(StormLog& log, KeyDice& dice) : log_(log), dice_(dice) {}

  void Watch(Program* p, const char* stackBase) {
    program_ = p;
    stackBase_ = stackBase;
  }

 protected:
  int NextKey() override {
    const char here = 0;
    log_.deepestStack = std::max(log_.deepestStack, stackBase_ - &here);
    if (program_) {
      if (std::string fault = test::ProgramInvariantFault(*program_); !fault.empty()) {
        log_.Fault("after key " + std::to_string(log_.keys) + ": " + fault);
      }
    }
    if (Remaining() == 0) throw KeyScriptExhausted();
    // The key is chosen now, so that it can depend on the screen waiting for it.
    (void)ScriptedKeyboard::NextKey();
    ++log_.keys;
    return dice_.Roll(program_ && IsTrapOn(12));
  }

 private:
  StormLog& log_;
  KeyDice& dice_;
  Program* program_ = nullptr;
  const char* stackBase_ = nullptr;
};

// The scratch folder's files; every save is read back from the disk at once.
class CheckedFiles : public DirectoryFileSystem {
 public:
  CheckedFiles(const std::filesystem::path& dir, StormLog& log) : DirectoryFileSystem(dir), log_(log) {}
  Program* program = nullptr;

  void ReplaceFile(std::string_view name, std::string_view contents) override {
    DirectoryFileSystem::ReplaceFile(name, contents);
    Check(name, contents);
  }
  SaveOutcome SaveKeepingBackup(std::string_view name, std::string_view contents,
                                const SaveOptions& options) override {
    const SaveOutcome outcome = DirectoryFileSystem::SaveKeepingBackup(name, contents, options);
    Check(name, contents);
    return outcome;
  }

 private:
  void Check(std::string_view name, std::string_view contents) {
    const std::string onDisk = ReadFile(name);
    if (onDisk != contents) log_.Fault(std::string(name) + " on disk differs from what was written");
    if (name == "NVM.CFG") {
      ++log_.mailerSaves;
      if (program && ParseMailerChoice(onDisk) != program->MailerChoice) log_.Fault("NVM.CFG reads back differently");
      return;
    }
    ++log_.saves;
    if (const std::string fault = test::SavedControlFileFault(onDisk, program ? &program->Settings : nullptr);
        !fault.empty()) {
      log_.Fault(fault);
    }
  }

  StormLog& log_;
};

class StormObserver : public RunObserver {
 public:
  StormObserver(StormLog& log, CheckingKeyboard& keys, CheckedFiles& files, const char* stackBase)
      : log_(log), keys_(keys), files_(files), stackBase_(stackBase) {}

  void ProgramCreated(Program& p) override {
    keys_.Watch(&p, stackBase_);
    files_.program = &p;
  }
  void ScreenEntered(Program&, const Transfer& t) override { ++log_.screens[t.to]; }

 private:
  StormLog& log_;
  CheckingKeyboard& keys_;
  CheckedFiles& files_;
  const char* stackBase_;
};

std::string ReadSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* ScreenName(ScreenId id) {
  switch (id) {
    case ScreenId::MainMenu: return "MainMenu";
    case ScreenId::Configure: return "Configure";
    case ScreenId::Settings: return "Settings";
    case ScreenId::SaveQuit: return "SaveQuit";
    case ScreenId::NodeAddresses: return "NodeAddresses";
    case ScreenId::Switch: return "Switch";
    case ScreenId::ValueEditor: return "ValueEditor";
    case ScreenId::ArchiveStatements: return "ArchiveStatements";
    case ScreenId::Packers: return "Packers";
    case ScreenId::ArchiverSelection: return "ArchiverSelection";
    case ScreenId::ArcCommandEditor: return "ArcCommandEditor";
    case ScreenId::SaveAndEnd: return "SaveAndEnd";
    case ScreenId::ProgramEnd: return "ProgramEnd";
  }
  return "?";
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Thousands of saves, each flushed to disk: a folder in memory where there is one.
std::filesystem::path FastScratchBase() {
  std::error_code ec;
  const std::filesystem::path shm = "/dev/shm";
  if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) return shm;
  return {};
}

TEST(KeyStormTest, AMillionRandomKeysThroughEveryScreen) {
  test::ScratchDir dir(FastScratchBase());
  dir.Write("QUICKCFG.DAT", test::QuickCfgBytes({{2, 280, 1, 0}, {2, 4401, 0, 0}, {1, 100, 5, 7}}));
  dir.Write("NVM.CFG", " 3 \r\n");
  // The demo control file, with a few lines that hold control bytes.
  dir.Write("norva.ctl", ReadSource(NVMAN_SOURCE_DIR "/examples/norva.ctl") +
                             "PACKERS\r\nZIP \x1b[2J\x07 2:280/9\r\n\x1b]0;x\x07\r\nENDPACKERS\r\n");
  const std::string help = ReadSource(NVMAN_HELP_FILE);
  ASSERT_FALSE(help.empty()) << "the help file is built with the tests";
  dir.Write("nv_man.hlp", help);

  const long total = StormKeys();
  StormLog log;
  KeyDice dice(StormSeed());
  TextScreen screen;
  std::size_t heapAfterWarmUp = 0;

  while (log.keys < total) {
    const char stackBase = 0;
    CheckingKeyboard keys(log, dice);
    // A budget for the run: most runs end at Save or Quit long before it.
    std::vector<int> budget(static_cast<std::size_t>(dice.Chance(10) ? 2000 + dice.Below(8000) : 50 + dice.Below(600)));
    keys.Add(budget);
    CheckedFiles files(dir.Path(), log);
    StormObserver observer(log, keys, files, &stackBase);
    const bool mono = dice.Chance(20);
    try {
      const ProgramResult r = RunProgram(mono ? "M" : "", screen, keys, files, &observer);
      if (r.status != 0) {
        ++log.failed;
        log.Fault("run " + std::to_string(log.runs) + " ended with " + r.errorText + r.consoleText);
      }
      // Otherwise it ended at Save (checked as it saved) or at Quit.
    } catch (const KeyScriptExhausted&) {
      ++log.exhausted;
    }
    ++log.runs;
    if (screen.BellCount() > 1000000) screen = TextScreen();  // the bell count is the only thing that grows
    if (log.runs == 200) heapAfterWarmUp = HeapInUse();
    ASSERT_TRUE(log.faults.empty()) << log.faults.front();
  }
  log.quits = log.runs - log.exhausted - log.failed;

  std::printf("[ storm    ] %ld keys in %ld runs: %ld saves of norva.ctl, %ld of NVM.CFG, %ld ended at Save or Quit, "
              "%ld ran out of keys; deepest stack %td bytes\n",
              log.keys, log.runs, log.saves, log.mailerSaves, log.quits, log.exhausted, log.deepestStack);
  std::printf("[ storm    ] screens entered:");
  for (const auto& [id, count] : log.screens) std::printf(" %s %ld,", ScreenName(id), count);
  std::printf("\n");
  RecordProperty("keys", static_cast<int>(log.keys));

  EXPECT_GE(log.keys, total);
  EXPECT_GT(log.saves, 0);
  // Every screen was reached, and left again.
  for (ScreenId id : {ScreenId::MainMenu, ScreenId::Configure, ScreenId::Settings, ScreenId::SaveQuit,
                      ScreenId::NodeAddresses, ScreenId::Switch, ScreenId::ValueEditor, ScreenId::ArchiveStatements,
                      ScreenId::Packers, ScreenId::ArchiverSelection, ScreenId::ArcCommandEditor}) {
    EXPECT_GT(log.screens[id], 0) << ScreenName(id) << " was never entered";
  }
  // Screens hand control back to the dispatch loop, never call each other:
  // the deepest a key is read from stays small, however long the run.
  EXPECT_LT(log.deepestStack, 256 * 1024);
  // Nothing is kept from one run to the next (a heap of glibc's, not a sanitizer's).
  if (heapAfterWarmUp != 0) {
    const std::size_t now = HeapInUse();
    std::printf("[ storm    ] heap in use after 200 runs %zu bytes, at the end %zu\n", heapAfterWarmUp, now);
    EXPECT_LT(now, heapAfterWarmUp + 512 * 1024) << "heap in use grew from " << heapAfterWarmUp << " to " << now;
  }
}

}  // namespace
}  // namespace nv
