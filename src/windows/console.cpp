#include "windows/console.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen_writer.h"
#include "platform/text_lines.h"
#include "platform/text_screen.h"
#include "windows/console_keys.h"

namespace nv {
namespace {

// What the console's control handler shares with the key wait. A handler
// gets no argument, so this is the one piece of state outside the
// program-state object: armed while a Console holds the console (one at a
// time), disarmed when it gives it back.
struct ControlEvents {
  std::atomic<bool> armed{false};
  std::atomic<unsigned long> pending{ConsoleEnded::kInputEnded};
  HANDLE wake = nullptr;       // set when an event is pending: it ends the key wait
  HANDLE givenBack = nullptr;  // set when the console has been given back
};
ControlEvents controlEvents;

// How long a closed window waits for the program to end its session (the
// system ends it after five seconds).
constexpr DWORD kCloseWaitMs = 4000;

BOOL WINAPI OnControl(DWORD event) {
  if (!controlEvents.armed.load()) return FALSE;  // the system's own handling
  unsigned long none = ConsoleEnded::kInputEnded;
  controlEvents.pending.compare_exchange_strong(none, event);
  SetEvent(controlEvents.wake);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The process ends when this returns: first the session ends itself.
    WaitForSingleObject(controlEvents.givenBack, kCloseWaitMs);
  }
  return TRUE;
}

// The console cursor's height, in percent of the cell, for a PC cursor
// shape; 0 for a hidden cursor. The scan lines are counted in a cell of 8
// (CGA) or, for a shape below line 7, of 14 (the monochrome adapter).
DWORD CursorPercent(CursorShape shape) {
  if (LookOfShape(shape) == CursorLook::Hidden) return 0;
  const int lines = shape.end > 7 ? 14 : 8;
  const int percent = (shape.end - shape.start + 1) * 100 / lines;
  return static_cast<DWORD>(percent < 1 ? 1 : percent > 100 ? 100 : percent);
}

}  // namespace

// The keyboard, reading through the console's key wait.
class ConsoleKeyboard : public Keyboard {
 public:
  ConsoleKeyboard(std::function<int()> next, std::function<std::optional<int>()> poll)
      : next_(std::move(next)), poll_(std::move(poll)) {}

 protected:
  int NextKey() override { return next_(); }
  std::optional<int> PollNextKey() override { return poll_(); }

 private:
  std::function<int()> next_;
  std::function<std::optional<int>()> poll_;
};

struct Console::Impl {
  Impl(TextScreen& s, const ConsoleOptions& options);
  ~Impl();

  void TakeOver();
  void Restore();
  void CheckSize();
  void Present();
  void ShowSizeMessage();
  // Reads the events waiting, without waiting for any; keys go to keys
  // unless discarded.
  void ReadEvents(bool discard);
  void EndIfSignalled();
  void Wait();
  int NextKey();
  std::optional<int> PollNextKey();

  TextScreen& screen;
  ConsoleKeyboard keyboard;
  HANDLE in;
  HANDLE out;
  HANDLE buffer = INVALID_HANDLE_VALUE;  // the program's own screen buffer
  bool taken = false;
  bool given = false;
  DWORD oldInMode = 0;
  bool haveInMode = false;
  ConsoleKeyReader reader;
  std::deque<int> keys;
  int rows = 0, cols = 0;
  SHORT top = 0, left = 0;
  bool tooSmall = false;
  bool messageShown = false;
  bool drawn = false;  // lastPage is on the console
  TextScreen::Page lastPage{};
  COORD lastCursor{-1, -1};
  DWORD lastCursorPercent = ~0ul;
  int bellsRung = 0;
};

Console::Impl::Impl(TextScreen& s, const ConsoleOptions& options)
    : screen(s),
      keyboard([this] { return NextKey(); }, [this] { return PollNextKey(); }),
      in(options.input != nullptr ? options.input : GetStdHandle(STD_INPUT_HANDLE)),
      out(options.output != nullptr ? options.output : GetStdHandle(STD_OUTPUT_HANDLE)) {
  bellsRung = screen.BellCount();
}

Console::Impl::~Impl() { Restore(); }

void Console::Impl::TakeOver() {
  if (taken) return;
  taken = true;
  controlEvents.wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  controlEvents.givenBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  controlEvents.pending.store(ConsoleEnded::kInputEnded);
  controlEvents.armed.store(true);
  SetConsoleCtrlHandler(OnControl, TRUE);
  haveInMode = GetConsoleMode(in, &oldInMode) != 0;
  // Key records, Ctrl-C to the handler, size changes; no line editing, no
  // echo, and no quick-edit selection that would stop the program.
  SetConsoleMode(in, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer != INVALID_HANDLE_VALUE) {
    // The program's buffer as large as the window: no scroll bars.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(buffer, &info)) {
      const SHORT w = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
      const SHORT h = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
      const SMALL_RECT window{0, 0, static_cast<SHORT>(w - 1), static_cast<SHORT>(h - 1)};
      SetConsoleWindowInfo(buffer, TRUE, &window);
      SetConsoleScreenBufferSize(buffer, COORD{w, h});
    }
    SetConsoleActiveScreenBuffer(buffer);
  } else {
    buffer = out;  // draws on the console's own buffer
  }
  CheckSize();
}

void Console::Impl::Restore() {
  if (!taken || given) return;
  given = true;
  if (buffer != out && buffer != INVALID_HANDLE_VALUE) {
    SetConsoleActiveScreenBuffer(out);
    CloseHandle(buffer);
  }
  buffer = INVALID_HANDLE_VALUE;
  if (haveInMode) SetConsoleMode(in, oldInMode);
  controlEvents.armed.store(false);
  SetEvent(controlEvents.givenBack);
  SetConsoleCtrlHandler(OnControl, FALSE);
  // The events stay: a closed window's handler may still wait on givenBack.
}

void Console::Impl::CheckSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) {
    // A console that tells no size is taken to be large enough.
    rows = TextScreen::kRows;
    cols = TextScreen::kCols;
    top = left = 0;
  } else {
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    cols = info.srWindow.Right - info.srWindow.Left + 1;
    top = info.srWindow.Top;
    left = info.srWindow.Left;
  }
  tooSmall = rows < TextScreen::kRows || cols < TextScreen::kCols;
  messageShown = false;
  drawn = false;  // a resize redraws everything
  lastCursor = COORD{-1, -1};
}

void Console::Impl::Present() {
  const int bells = screen.BellCount() - bellsRung;
  bellsRung = screen.BellCount();
  if (bells > 0) MessageBeep(0xFFFFFFFF);
  if (tooSmall) {
    ShowSizeMessage();
    return;
  }
  const TextScreen::Page& page = screen.GetPage(0);
  if (!drawn || page != lastPage) {
    std::vector<CHAR_INFO> cells(page.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
      cells[i].Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(page[i].ch));
      cells[i].Attributes = page[i].attr;  // the DOS attribute bits are the console's
    }
    SMALL_RECT area{left, top, static_cast<SHORT>(left + TextScreen::kCols - 1),
                    static_cast<SHORT>(top + TextScreen::kRows - 1)};
    WriteConsoleOutputW(buffer, cells.data(), COORD{TextScreen::kCols, TextScreen::kRows}, COORD{0, 0}, &area);
    lastPage = page;
    drawn = true;
  }
  const DWORD percent = CursorPercent(screen.GetCursorShape());
  if (percent != lastCursorPercent) {
    CONSOLE_CURSOR_INFO cursor{percent == 0 ? 25u : percent, percent != 0};
    SetConsoleCursorInfo(buffer, &cursor);
    lastCursorPercent = percent;
  }
  const COORD at{static_cast<SHORT>(left + screen.CursorCol() - 1), static_cast<SHORT>(top + screen.CursorRow() - 1)};
  if (at.X != lastCursor.X || at.Y != lastCursor.Y) {
    SetConsoleCursorPosition(buffer, at);
    lastCursor = at;
  }
}

// The same words as on a terminal too small.
void Console::Impl::ShowSizeMessage() {
  if (messageShown) return;
  const std::string text = "This terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
                           "; nvman needs at least " + std::to_string(TextScreen::kCols) + " x " +
                           std::to_string(TextScreen::kRows) +
                           " (columns x rows). Make it larger to carry on, or press Ctrl-C to end the program "
                           "without saving.";
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(buffer, &info)) {
    const DWORD all = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(buffer, L' ', all, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(buffer, 0x07, all, COORD{0, 0}, &done);
  }
  const std::vector<std::string> lines = WrapWords(text, cols > 0 ? cols : 1);
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < rows; ++i) {
    const std::wstring wide(lines[i].begin(), lines[i].end());  // ASCII
    DWORD done = 0;
    WriteConsoleOutputCharacterW(buffer, wide.data(), static_cast<DWORD>(wide.size()),
                                 COORD{left, static_cast<SHORT>(top + static_cast<SHORT>(i))}, &done);
  }
  messageShown = true;
  drawn = false;
}

void Console::Impl::EndIfSignalled() {
  const unsigned long event = controlEvents.pending.load();
  if (event != ConsoleEnded::kInputEnded) throw ConsoleEnded{event};
}

void Console::Impl::ReadEvents(bool discard) {
  for (;;) {
    EndIfSignalled();
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(in, &waiting)) throw ConsoleEnded{ConsoleEnded::kInputEnded};
    if (waiting == 0) return;
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (!ReadConsoleInputW(in, records, 64, &n)) throw ConsoleEnded{ConsoleEnded::kInputEnded};
    for (DWORD i = 0; i < n; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        CheckSize();
      } else if (r.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
        ConsoleKeyEvent e;
        e.keyDown = k.bKeyDown != 0;
        e.repeatCount = k.wRepeatCount;
        e.virtualKeyCode = k.wVirtualKeyCode;
        e.virtualScanCode = k.wVirtualScanCode;
        e.unicodeChar = static_cast<char16_t>(k.uChar.UnicodeChar);
        e.controlKeyState = k.dwControlKeyState;
        const int code = reader.Take(e);
        if (code == 0 || discard || tooSmall) continue;
        for (int times = 0; times < (e.repeatCount > 0 ? e.repeatCount : 1); ++times) keys.push_back(code);
      }
    }
    if (n < 64) return;
  }
}

void Console::Impl::Wait() {
  EndIfSignalled();
  HANDLE handles[2] = {in, controlEvents.wake};
  const DWORD r = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
  if (r == WAIT_FAILED) throw ConsoleEnded{ConsoleEnded::kInputEnded};
  EndIfSignalled();
}

int Console::Impl::NextKey() {
  for (;;) {
    TakeOver();
    if (keys.empty()) ReadEvents(false);
    if (tooSmall) {
      // The program is held until the window is large enough; keys typed
      // meanwhile are not for it. Ctrl-C still ends it.
      keys.clear();
      Present();
      Wait();
      continue;
    }
    if (!keys.empty()) {
      const int key = keys.front();
      keys.pop_front();
      return key;
    }
    Present();
    Wait();
  }
}

std::optional<int> Console::Impl::PollNextKey() {
  TakeOver();
  if (keys.empty()) ReadEvents(false);
  if (tooSmall) keys.clear();
  if (keys.empty()) {
    Present();
    return std::nullopt;
  }
  const int key = keys.front();
  keys.pop_front();
  return key;
}

Console::Console(TextScreen& screen, const ConsoleOptions& options) : impl_(std::make_unique<Impl>(screen, options)) {}

Console::~Console() { Restore(); }

Keyboard& Console::GetKeyboard() { return impl_->keyboard; }

void Console::Restore() { impl_->Restore(); }

}  // namespace nv
