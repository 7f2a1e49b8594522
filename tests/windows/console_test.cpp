#include "windows/console.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/text_screen.h"

namespace nv {
namespace {

// The console of the test process (one is made when it has none), reached
// by its own names whatever the standard handles are.
class ConsoleHandles {
 public:
  ConsoleHandles() {
    in_ = Open(L"CONIN$");
    if (in_ == INVALID_HANDLE_VALUE) {
      AllocConsole();
      in_ = Open(L"CONIN$");
    }
    out_ = Open(L"CONOUT$");
    FlushConsoleInputBuffer(in_);
  }
  ~ConsoleHandles() {
    CloseHandle(in_);
    CloseHandle(out_);
  }
  bool Valid() const { return in_ != INVALID_HANDLE_VALUE && out_ != INVALID_HANDLE_VALUE; }
  HANDLE In() const { return in_; }
  HANDLE Out() const { return out_; }

  // A key pressed and let go, as the console reports it.
  void Press(WORD vk, wchar_t ch, DWORD state = 0) const {
    INPUT_RECORD r[2] = {};
    for (int i = 0; i < 2; ++i) {
      r[i].EventType = KEY_EVENT;
      r[i].Event.KeyEvent.bKeyDown = i == 0;
      r[i].Event.KeyEvent.wRepeatCount = 1;
      r[i].Event.KeyEvent.wVirtualKeyCode = vk;
      r[i].Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
      r[i].Event.KeyEvent.uChar.UnicodeChar = ch;
      r[i].Event.KeyEvent.dwControlKeyState = state;
    }
    DWORD written = 0;
    WriteConsoleInputW(in_, r, 2, &written);
  }

  // The buffer shown now: CONOUT$ opened afresh names the active one.
  struct Shown {
    std::vector<CHAR_INFO> cells;
    COORD cursor{};
    CONSOLE_CURSOR_INFO cursorInfo{};
    SHORT width = 0;
  };
  Shown Active() const {
    HANDLE active = Open(L"CONOUT$");
    Shown s;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(active, &info);
    s.cursor = info.dwCursorPosition;
    s.width = TextScreen::kCols;
    GetConsoleCursorInfo(active, &s.cursorInfo);
    s.cells.resize(TextScreen::kRows * TextScreen::kCols);
    SMALL_RECT area{info.srWindow.Left, info.srWindow.Top, static_cast<SHORT>(info.srWindow.Left + 79),
                    static_cast<SHORT>(info.srWindow.Top + 24)};
    ReadConsoleOutputW(active, s.cells.data(), COORD{TextScreen::kCols, TextScreen::kRows}, COORD{0, 0}, &area);
    CloseHandle(active);
    return s;
  }

 private:
  static HANDLE Open(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
  }
  HANDLE in_;
  HANDLE out_;
};

// Presses a key after a while, so that a key wait that is not ended as it
// should be ends all the same (and the test fails instead of hanging).
class Watchdog {
 public:
  explicit Watchdog(const ConsoleHandles& console)
      : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this, &console] {
          if (WaitForSingleObject(done_, 5000) == WAIT_TIMEOUT) console.Press('Z', L'z');
        }) {}
  ~Watchdog() {
    SetEvent(done_);
    thread_.join();
    CloseHandle(done_);
  }

 private:
  HANDLE done_;
  std::thread thread_;
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!console.Valid()) GTEST_SKIP() << "no console to test on";
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console.Out(), &info);
    if (info.srWindow.Right - info.srWindow.Left + 1 < 80 || info.srWindow.Bottom - info.srWindow.Top + 1 < 25) {
      SMALL_RECT window{0, 0, 79, 24};
      SetConsoleScreenBufferSize(console.Out(), COORD{80, 25});
      SetConsoleWindowInfo(console.Out(), TRUE, &window);
    }
  }
  ConsoleOptions Options() const { return {console.In(), console.Out()}; }
  // A key read that tells of a console that ended, rather than throwing.
  static std::optional<int> Read(Keyboard& keys, bool poll = false) {
    try {
      return poll ? keys.PollKey() : std::optional<int>(keys.ReadKey());
    } catch (const ConsoleEnded& e) {
      ADD_FAILURE() << "the console ended the program (event " << e.event << ", error " << GetLastError() << ")";
      return -9999;
    }
  }

  ConsoleHandles console;
};

TEST_F(ConsoleTest, KeysArriveAsTheirCodesAndThePageAsCells) {
  TextScreen screen;
  screen.SetTextAttr(0x1F);
  screen.Locate(3, 5);
  screen.Print("Norva");
  screen.PutCell(1, 1, 0xC9, 0x4E);    // a box corner, yellow on red
  screen.PutCell(25, 80, 0x01, 0xF0);  // a face, black on bright white
  screen.Locate(10, 20);
  screen.SetCursorShape({0, 7});  // a block
  Console c(screen, Options());
  console.Press('A', L'a');
  console.Press('X', L'x', LEFT_ALT_PRESSED);
  console.Press(VK_F10, 0, SHIFT_PRESSED);
  console.Press(VK_ESCAPE, 27);
  Keyboard& keys = c.GetKeyboard();
  EXPECT_EQ(Read(keys), 'a');
  EXPECT_EQ(Read(keys), key::Alt('x'));
  EXPECT_EQ(Read(keys), key::ShiftF(10));
  EXPECT_EQ(Read(keys), key::Esc);
  EXPECT_EQ(Read(keys, true), std::nullopt);  // and the page is brought to the console

  const ConsoleHandles::Shown shown = console.Active();
  auto cell = [&](int row, int col) { return shown.cells[(row - 1) * 80 + (col - 1)]; };
  EXPECT_EQ(cell(1, 1).Char.UnicodeChar, static_cast<WCHAR>(Cp437ToUnicode(0xC9)));
  EXPECT_EQ(cell(1, 1).Attributes & 0xFF, 0x4E);
  EXPECT_EQ(cell(3, 5).Char.UnicodeChar, L'N');
  EXPECT_EQ(cell(3, 9).Char.UnicodeChar, L'a');
  EXPECT_EQ(cell(3, 9).Attributes & 0xFF, 0x1F);
  EXPECT_EQ(cell(25, 80).Char.UnicodeChar, static_cast<WCHAR>(Cp437ToUnicode(0x01)));
  EXPECT_EQ(cell(25, 80).Attributes & 0xFF, 0xF0);
  EXPECT_EQ(cell(2, 1).Attributes & 0xFF, 0x07);
  EXPECT_EQ(shown.cursor.Y - 0, 9);
  EXPECT_EQ(shown.cursor.X, 19);
  EXPECT_TRUE(shown.cursorInfo.bVisible);
  EXPECT_EQ(shown.cursorInfo.dwSize, 100u);

  // A hidden cursor, and a changed cell, at the next wait.
  screen.SetCursorShape({0x20, 0});
  screen.PutCell(1, 2, 'x', 0x07);
  EXPECT_EQ(Read(keys, true), std::nullopt);
  const ConsoleHandles::Shown again = console.Active();
  EXPECT_FALSE(again.cursorInfo.bVisible);
  EXPECT_EQ(again.cells[1].Char.UnicodeChar, L'x');
}

TEST_F(ConsoleTest, TheConsoleIsGivenBackAsItWas) {
  DWORD done = 0;
  WriteConsoleOutputCharacterW(console.Out(), L"shell", 5, COORD{0, 0}, &done);
  DWORD modeBefore = 0;
  GetConsoleMode(console.In(), &modeBefore);
  TextScreen screen;
  screen.PutCell(1, 1, 'N', 0x1F);
  {
    Console c(screen, Options());
    console.Press('A', L'a');
    EXPECT_EQ(Read(c.GetKeyboard()), 'a');
    EXPECT_EQ(Read(c.GetKeyboard(), true), std::nullopt);
    EXPECT_EQ(console.Active().cells[0].Char.UnicodeChar, L'N');
    c.Restore();
    c.Restore();  // once is enough
    EXPECT_EQ(console.Active().cells[0].Char.UnicodeChar, L's');
  }
  DWORD modeAfter = 0;
  GetConsoleMode(console.In(), &modeAfter);
  EXPECT_EQ(modeAfter, modeBefore);
}

TEST_F(ConsoleTest, AWindowTooSmallHoldsTheProgramWithTheMessage) {
  // The console's window made 60 x 20: the program's buffer takes its size.
  SMALL_RECT small{0, 0, 59, 19};
  if (!SetConsoleWindowInfo(console.Out(), TRUE, &small)) GTEST_SKIP() << "the console's window cannot be made smaller";
  TextScreen screen;
  screen.PutCell(1, 1, 'N', 0x1F);
  {
    Console c(screen, Options());
    console.Press('A', L'a');
    EXPECT_EQ(Read(c.GetKeyboard(), true), std::nullopt);  // typed while too small: not for the program
    const ConsoleHandles::Shown shown = console.Active();
    std::wstring first;
    for (int col = 0; col < 60; ++col) first += shown.cells[col].Char.UnicodeChar;
    EXPECT_EQ(first.substr(0, 44), L"This terminal is 60 x 20; nvman needs at lea")
        << std::string(first.begin(), first.end());
    c.Restore();
  }
  SMALL_RECT whole{0, 0, 79, 24};
  SetConsoleWindowInfo(console.Out(), TRUE, &whole);
}

TEST_F(ConsoleTest, CtrlCEndsTheKeyWaitAndNothingIsTakenForAKey) {
  TextScreen screen;
  Console c(screen, Options());
  EXPECT_EQ(Read(c.GetKeyboard(), true), std::nullopt);  // the console taken over
  Watchdog watchdog(console);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  try {
    const int key = c.GetKeyboard().ReadKey();
    ADD_FAILURE() << "read key " << key;
  } catch (const ConsoleEnded& e) {
    EXPECT_EQ(e.event, static_cast<unsigned long>(CTRL_C_EVENT));
  }
  c.Restore();
}

}  // namespace
}  // namespace nv
