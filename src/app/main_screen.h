// The main screen: the title screen with its menu bar, and the small routines
// that every screen of the program uses to put it back and hang boxes from it.
#pragma once

#include <string_view>

namespace nv {

struct Program;

inline constexpr std::string_view kTitle = " Norva Manager 3.00 ";
inline constexpr std::string_view kNotice = " Echomail processor configuration ";

// The title screen; in colour mode it is then kept on display page 1.
void DrawTitleScreen(Program& program);
// The three items of the menu bar in their normal colours on row 1.
void DrawMenuBar(Program& program);
// One item (1..3) in the highlight colours.
void HighlightMenuBarItem(Program& program, int item);
// The clean main screen with item highlighted.
void RestoreMainScreen(Program& program, int item);
// Waits for any key, extended keys included, and throws it away.
void WaitForKey(Program& program);
// The red junction character at row, col, joining a box to the line on row 2.
void DrawJunction(Program& program, int row, int col);

// The menu bar's trapped keys: defined once at start-up, switched on by the
// menu bar and off by every screen it opens.
void DefineMenuBarKeys(Program& program);
void MenuBarKeysOn(Program& program);
void MenuBarKeysOff(Program& program);
// Forgets the handlers (the program is ending).
void ForgetMenuBarKeys(Program& program);

}  // namespace nv
