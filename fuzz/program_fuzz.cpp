// The whole program on a control file mangled in any way and any keys: the
// input is the control file, then the keys (a byte is the key of that code;
// FFh and a byte is an extended key). The program runs headless on files in
// memory until it ends or its keys run out. Before each key the program's
// invariants hold, and a saved control file reads back to the record that was
// saved and to the same bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "config/bbs_config.h"
#include "config/control_file.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "shell/run.h"
#include "support/key_list.h"
#include "support/memory_files.h"
#include "support/record_invariants.h"

namespace {

void Broken(const std::string& what) {
  std::fprintf(stderr, "broken property: %s\n", what.c_str());
  std::abort();
}

// Checks the program before it is handed each key.
class CheckingKeyboard : public nv::ScriptedKeyboard {
 public:
  nv::Program* program = nullptr;

 protected:
  int NextKey() override {
    if (program) {
      if (std::string fault = nv::test::ProgramInvariantFault(*program); !fault.empty()) Broken(fault);
    }
    return ScriptedKeyboard::NextKey();
  }
};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A saved control file reads back to the same bytes and to the record saved.
class Watch : public nv::RunObserver {
 public:
  Watch(CheckingKeyboard& keys, nv::test::MemoryFiles& files) : keys_(keys) {
    files.onReplace = [this](std::string_view name, std::string_view contents) {
      if (!SameName(name, "NORVA.CTL")) return;
      const std::string fault = nv::test::SavedControlFileFault(contents, program_ ? &program_->Settings : nullptr);
      if (!fault.empty()) Broken(fault);
    };
  }
  void ProgramCreated(nv::Program& p) override {
    keys_.program = &p;
    program_ = &p;
  }

 private:
  CheckingKeyboard& keys_;
  nv::Program* program_ = nullptr;
};

std::string QuickCfg() {
  nv::NodeAddresses table;
  const std::int16_t zone[] = {2, 2, 1}, net[] = {280, 4401, 100}, node[] = {1, 0, 5}, point[] = {0, 0, 7};
  for (int i = 0; i < 3; ++i) {
    table.Zone[i + 1] = zone[i];
    table.Net[i + 1] = net[i];
    table.Node[i + 1] = node[i];
    table.Point[i + 1] = point[i];
  }
  return nv::FormatBbsConfig(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<int> kExtended = nv::test::ExtendedKeys();
  static const std::string kQuickCfg = QuickCfg();
  FuzzedDataProvider in(data, size);

  nv::test::MemoryFiles files;
  files.Put("QUICKCFG.DAT", kQuickCfg);
  files.Put("NVM.CFG", " " + std::to_string(in.ConsumeIntegralInRange<int>(1, 3)) + " \r\n");
  const bool mono = in.ConsumeBool();
  files.Put("NORVA.CTL", in.ConsumeRandomLengthString(4096));

  CheckingKeyboard keys;
  const std::vector<std::uint8_t> rest = in.ConsumeRemainingBytes<std::uint8_t>();
  for (std::size_t i = 0; i < rest.size() && keys.Remaining() < 3000; ++i) {
    if (rest[i] == 0xFF && i + 1 < rest.size()) {
      keys.Add(kExtended[rest[++i] % kExtended.size()]);
    } else {
      keys.Add(rest[i] == 0 ? nv::key::Enter : rest[i]);  // 0 is no key of its own
    }
  }

  nv::TextScreen screen;
  Watch watch(keys, files);
  try {
    const nv::ProgramResult r = nv::RunProgram(mono ? "M" : "", screen, keys, files, &watch);
    if (r.status != 0) Broken("the program failed: " + r.errorText + r.consoleText);
  } catch (const nv::KeyScriptExhausted&) {
    // The keys ran out while the program waited for one: the end of the run.
  }
  return 0;
}
