/*
 * Builds scratch directories and the data files a program reads, then runs the program there on
 * scripted keys. A test writes its files and queues its keys first, since the run does not return
 * to the test until the program ends or the script runs out, which arrives as KeyScriptExhausted.
 * ProgramHarness keeps the last finished run in result.
 */
#include "support/harness.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "config/settings_catalogue.h"
#include "platform/keys.h"

namespace nv::test {

int HookedKeyboard::NextKey() {
  if (auto it = hooks_.find(Consumed() + 1); it != hooks_.end()) {
    // Taken out of the map before it runs, so the action runs once and may itself register hooks.
    const std::function<void()> action = std::move(it->second);
    hooks_.erase(it);
    action();
  }
  return ScriptedKeyboard::NextKey();
}

ScratchDir::ScratchDir(const std::filesystem::path& base) {
  const std::filesystem::path parent = base.empty() ? std::filesystem::temp_directory_path() : base;
#ifdef _WIN32
  // No mkdtemp: a new directory under a name not taken yet.
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    const std::filesystem::path path = parent / ("nvman-test-" + std::to_string(random()));
    std::error_code ec;
    // The call also returns false when the name exists, so another random name is tried, up to 101
    // in all.
    if (std::filesystem::create_directory(path, ec)) {
      path_ = path;
      return;
    }
    if (attempt == 100) throw std::runtime_error("cannot make a scratch directory");
  }
#else
  std::string pattern = (parent / "nvman-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the Xs, so pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
#endif
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // A test may have taken the write bit away; give it back so the tree can go.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ScratchDir::Has(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::vector<std::string> ScratchDir::List() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string QuickCfgBytes(const std::vector<Address>& addresses) {
  // Four arrays of 11 little-endian 16-bit values, for zone, net, node and point, fill the end of
  // the record: 1333 + 4 * 22 = 1421. Net 5020 in the first address puts 9C at 1355 and 13 at
  // 1356. Addresses past the eleventh are dropped.
  std::string bytes(1421, '\0');
  auto put = [&bytes](int offset, int value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  for (std::size_t i = 0; i < addresses.size() && i < 11; ++i) {
    const int at = static_cast<int>(i) * 2;
    put(1333 + at, addresses[i].zone);
    put(1355 + at, addresses[i].net);
    put(1377 + at, addresses[i].node);
    put(1399 + at, addresses[i].point);
  }
  return bytes;
}

std::string HelpFileBytes(const std::map<int, std::vector<std::string>>& pages) {
  const int last = pages.empty() ? 0 : pages.rbegin()->first;
  // Pages count from 1 and the gaps stay blank: page 3 alone gives 2604 bytes, its text starting
  // at 1736.
  std::string bytes(static_cast<std::size_t>(last) * 868, ' ');
  for (const auto& [page, lines] : pages) {
    std::string record;
    // Each line is padded or cut to 62 characters. A page is 14 of them, so 13 lines leave room
    // for the closing one.
    for (const std::string& line : lines) record += (line + std::string(62, ' ')).substr(0, 62);
    record += "!" + std::string(61, ' ');
    record.resize(868, ' ');
    bytes.replace(static_cast<std::size_t>(page - 1) * 868, 868, record);
  }
  return bytes;
}

void ProgramHarness::GiveQuickCfg(const std::vector<Address>& addresses) {
  dir.Write("QUICKCFG.DAT", QuickCfgBytes(addresses));
}

ProgramResult ProgramHarness::Run(const std::string& commandLine) {
  result = RunProgram(commandLine, screen, keys, files);
  return result;
}

bool ProgramHarness::RunUntilKeysRunOut(const std::string& commandLine) {
  try {
    result = RunProgram(commandLine, screen, keys, files);
  } catch (const KeyScriptExhausted&) {
    // The throw comes before the assignment, so result still holds what it did before this run.
    return true;
  }
  return false;
}

std::vector<int> DownsToSetting(std::string_view name) {
  // Item 4 takes 3 presses, item 1 none.
  return std::vector<int>(static_cast<std::size_t>(SettingNamed(name).item - 1), key::Down);
}

std::vector<int> KeysToSetting(std::string_view name, std::initializer_list<int> then) {
  std::vector<int> keys = {'N'};
  for (int k : DownsToSetting(name)) keys.push_back(k);
  keys.push_back(key::Enter);
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

}  // namespace nv::test
