/*
 * Runs the mkquickcfg program through the shell and compares the bytes it writes with those the
 * test support builds from the same addresses, or with the example file in the source tree. Bad
 * arguments are checked by exit status and by a scratch folder that stays empty.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/harness.h"

namespace nv {
namespace {

// Runs mkquickcfg with the arguments; the exit status.
int RunTool(const std::string& args) {
  // args is left unquoted so that the shell splits it into separate arguments; an empty string
  // passes none.
  const std::string command = std::string(NVMAN_BINARY_DIR) + "/mkquickcfg " + args + " 2>/dev/null";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string ReadPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MkQuickCfgTest, WritesTheAddressesIntoTheirSlots) {
  test::ScratchDir dir;
  const std::string out = (dir.Path() / "QUICKCFG.DAT").string();
  // A missing last part counts as 0, so 2:280/1 becomes {2, 280, 1, 0}, and the second number may
  // be negative, as in -100.
  ASSERT_EQ(RunTool(out + " 2:280/1 2:280/2.5 1:-100/5.7"), 0);
  EXPECT_EQ(dir.Read("QUICKCFG.DAT"), test::QuickCfgBytes({{2, 280, 1, 0}, {2, 280, 2, 5}, {1, -100, 5, 7}}));

  ASSERT_EQ(RunTool(out), 0);  // no address: every slot empty
  EXPECT_EQ(dir.Read("QUICKCFG.DAT"), test::QuickCfgBytes({}));
}

TEST(MkQuickCfgTest, BadArgumentsGiveStatusTwoAndWriteNothing) {
  test::ScratchDir dir;
  const std::string out = (dir.Path() / "Q.DAT").string();
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += " 2:280/" + std::to_string(i);
  for (const std::string& args : {std::string(), out + " 2:280", out + " 2:280/1.", out + " 2:280/1.2.3",
                                  out + " 2:280/x", out + " 2:280/40000", out + " 2/280:1", out + twelve}) {
    EXPECT_EQ(RunTool(args), 2) << args;
  }
  // One folder serves all the bad calls, so a file left by any of them shows up here.
  EXPECT_TRUE(dir.List().empty());
}

TEST(MkQuickCfgTest, TheDemoFileIsTheOneItsReadmeSaysHowToMake) {
  test::ScratchDir dir;
  const std::string out = (dir.Path() / "QUICKCFG.DAT").string();
  ASSERT_EQ(RunTool(out + " 2:280/1 2:4401/0 2:280/100"), 0);
  EXPECT_EQ(dir.Read("QUICKCFG.DAT"), ReadPath(std::string(NVMAN_SOURCE_DIR) + "/examples/QUICKCFG.DAT"));
}

}  // namespace
}  // namespace nv
