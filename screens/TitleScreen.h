// The title screen.
#pragma once

namespace kestravo {

class Console;

void showTitleScreen(Console& console);

}  // namespace kestravo
