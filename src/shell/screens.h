// The screens of the shell: the menu bar and the three screens it opens.
#pragma once

#include "app/transfer.h"

namespace nv {

struct Program;

Transfer MainMenuLoop(Program& program);
Transfer ConfigureScreen(Program& program);
Transfer SettingsMenu(Program& program);
Transfer SaveQuitDialog(Program& program);

}  // namespace nv
