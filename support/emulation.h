// Whether the tests run under a cross build's emulator (qemu-user), which
// runs every program of the build but cannot host a few things a test needs:
// those tests leave them out there, saying why. The programs the tests start
// are then scripts that run the build's binaries through the emulator;
// TargetCommand runs a copy of a binary itself.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace nv::test {

#ifdef NVMAN_TEST_EMULATOR
inline constexpr bool kUnderEmulation = true;
#else
inline constexpr bool kUnderEmulation = false;
#endif

// The build's binary of that name itself (not a script that starts it).
inline std::filesystem::path TargetBinary(const std::string& name) {
#ifdef NVMAN_TEST_TARGET_DIR
  return std::filesystem::path(NVMAN_TEST_TARGET_DIR) / name;
#else
  return std::filesystem::path(NVMAN_BINARY_DIR) / name;
#endif
}

// The command that runs a binary built for the target on this machine: the
// emulator's words and the binary, or the binary alone.
inline std::vector<std::string> TargetCommand(const std::filesystem::path& binary) {
  std::vector<std::string> words;
#ifdef NVMAN_TEST_EMULATOR
  std::istringstream emulator(NVMAN_TEST_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
#endif
  words.push_back(binary.string());
  return words;
}

// Under the emulator, whether another user (nobody) can start the build's
// programs: the emulator reads the script and the binary as files, so every
// folder above them must let others search it. A build inside a folder only
// its owner may enter (a clone under mktemp -d) cannot host the tests that
// run the program as another user there; they say so and skip.
inline bool OthersCanStartTheBuildsPrograms() {
  if (!kUnderEmulation) return true;
  std::error_code error;
  for (std::filesystem::path at = TargetBinary(""); !at.empty(); at = at.parent_path()) {
    const std::filesystem::perms p = std::filesystem::status(at, error).permissions();
    if (error || (p & std::filesystem::perms::others_exec) == std::filesystem::perms::none) return false;
    if (at == at.parent_path()) break;
  }
  return true;
}

}  // namespace nv::test
