/*
 * Scripted keys drive the traps: DefineTrap ties a handler to a number and a key code, KeyOn arms
 * that number, and ReadKey then runs the handler for a matching key and goes on to the next one in
 * the script.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/scripted_keyboard.h"

namespace nv {
namespace {

TEST(KeyboardTest, TrappedKeysRunTheirHandlerOnlyWhileOn) {
  // The two Lefts meet the same trap once switched on and once switched off.
  ScriptedKeyboard k({key::Left, 'a', key::Left, key::Right});
  int lefts = 0;
  k.DefineTrap(12, key::Left, [&] { ++lefts; });
  k.KeyOn(12);
  EXPECT_EQ(k.ReadKey(), 'a');  // the Left before it was taken by the trap
  EXPECT_EQ(lefts, 1);
  k.KeyOff(12);
  EXPECT_EQ(k.ReadKey(), key::Left);
  EXPECT_EQ(lefts, 1);
  EXPECT_EQ(k.ReadKey(), key::Right);
}

TEST(KeyboardTest, TwoKeyNumbersMayNameOneKey) {
  ScriptedKeyboard k({key::Left, key::Esc});
  int keypad = 0, separate = 0;
  k.DefineTrap(12, key::Left, [&] { ++keypad; });
  k.DefineTrap(17, key::Left, [&] { ++separate; });
  k.KeyOn(17);
  EXPECT_EQ(k.ReadKey(), key::Esc);
  // Both numbers name Left but only 17 is on, so the sum shows that one key ran one handler.
  EXPECT_EQ(keypad + separate, 1);
  EXPECT_EQ(separate, 1);
}

TEST(KeyboardTest, PollReturnsNothingWhenNoKeyWaits) {
  ScriptedKeyboard k;
  EXPECT_EQ(k.PollKey(), std::nullopt);
  k.Add(key::F(1));
  EXPECT_EQ(k.PollKey(), key::F(1));
}

TEST(KeyboardTest, AScriptThatRunsOutEndsTheRead) {
  ScriptedKeyboard k({'x'});
  EXPECT_EQ(k.ReadKey(), 'x');
  EXPECT_THROW(k.ReadKey(), KeyScriptExhausted);
}

TEST(KeyCodesTest, FunctionKeysHaveThePcScanCodes) {
  // Codes fall by one per key, so F(10) lies nine below F(1), at -68.
  EXPECT_EQ(key::F(1), -59);
  EXPECT_EQ(key::F(10), -68);
  EXPECT_EQ(key::ShiftF(1), -84);
  EXPECT_EQ(key::CtrlF(10), -103);
  EXPECT_EQ(key::AltF(1), -104);
  EXPECT_EQ(key::AltF(10), -113);
}

}  // namespace
}  // namespace nv
