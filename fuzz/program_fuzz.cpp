// The whole program on a control file mangled in any way and any keys: the
// input is the control file, then the keys (a byte is the key of that code;
// FFh and a byte is an extended key). The program runs headless on files in
// memory until it ends or its keys run out. Before each key the program's
// invariants hold, and a saved control file reads back to the record that was
// saved and to the same bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "config/control_file.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "platform/scripted_keyboard.h"
#include "platform/text_screen.h"
#include "shell/run.h"
#include "support/record_invariants.h"

namespace {

void Broken(const std::string& what) {
  std::fprintf(stderr, "broken property: %s\n", what.c_str());
  std::abort();
}

std::string Upper(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Files in memory, named without regard to letter case.
class MemoryFiles : public nv::FileSystem {
 public:
  std::map<std::string, std::string> files;  // by upper-case name
  nv::Program* program = nullptr;
  int saves = 0;

  bool Exists(std::string_view name) override { return !name.empty() && files.count(Upper(name)) != 0; }
  std::string ReadFile(std::string_view name) override { return Find(name); }
  std::string ReadBlock(std::string_view name, std::uint64_t offset, std::size_t size) override {
    const std::string& data = Find(name);
    std::string block(size, '\0');
    if (offset < data.size()) {
      const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(size, data.size() - offset));
      block.replace(0, have, data, static_cast<std::size_t>(offset), have);
    }
    return block;
  }
  void ReplaceFile(std::string_view name, std::string_view contents) override {
    files[Upper(name)] = std::string(contents);
    if (Upper(name) != "NORVA.CTL") return;
    ++saves;
    nv::SettingsRecord back;
    nv::ParseControlFile(contents, back);
    if (nv::FormatControlFile(back) != contents) Broken("a saved control file does not read back to the same bytes");
    if (program && !nv::test::SameSavedSettings(program->Settings, back)) {
      Broken("a saved control file reads back to another record");
    }
  }
  void CreateIfMissing(std::string_view name) override { files.try_emplace(Upper(name)); }

 private:
  const std::string& Find(std::string_view name) {
    auto it = files.find(Upper(name));
    if (it == files.end()) throw nv::FileError(std::string(name), "could not be opened (No such file or directory)");
    return it->second;
  }
};

std::vector<int> ExtendedKeys() {
  namespace k = nv::key;
  std::vector<int> keys = {k::ShiftTab, k::Home, k::Up,  k::PgUp, k::Left,    k::Right,   k::End,
                           k::Down,     k::PgDn, k::Ins, k::Del,  k::CtrlEnd, k::CtrlHome};
  for (int n = 1; n <= 10; ++n) {
    for (int c : {k::F(n), k::ShiftF(n), k::CtrlF(n), k::AltF(n)}) keys.push_back(c);
  }
  return keys;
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

class Watch : public nv::RunObserver {
 public:
  Watch(CheckingKeyboard& keys, MemoryFiles& files) : keys_(keys), files_(files) {}
  void ProgramCreated(nv::Program& p) override {
    keys_.program = &p;
    files_.program = &p;
  }

 private:
  CheckingKeyboard& keys_;
  MemoryFiles& files_;
};

std::string QuickCfg() {
  std::string bytes(1421, '\0');
  const int zone[] = {2, 2, 1}, net[] = {280, 4401, 100}, node[] = {1, 0, 5}, point[] = {0, 0, 7};
  for (int i = 0; i < 3; ++i) {
    for (auto [offset, value] : {std::pair{1333, zone[i]}, {1355, net[i]}, {1377, node[i]}, {1399, point[i]}}) {
      bytes[static_cast<std::size_t>(offset + 2 * i)] = static_cast<char>(value & 0xFF);
      bytes[static_cast<std::size_t>(offset + 2 * i + 1)] = static_cast<char>(value >> 8);
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<int> kExtended = ExtendedKeys();
  static const std::string kQuickCfg = QuickCfg();
  FuzzedDataProvider in(data, size);

  MemoryFiles files;
  files.files["QUICKCFG.DAT"] = kQuickCfg;
  files.files["NVM.CFG"] = " " + std::to_string(in.ConsumeIntegralInRange<int>(1, 3)) + " \r\n";
  const bool mono = in.ConsumeBool();
  files.files["NORVA.CTL"] = in.ConsumeRandomLengthString(4096);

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
