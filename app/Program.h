// The program driver, the main menu and the title and closing screens.
#pragma once

namespace kestravo {

class Console;
struct Scenario;
struct EffectsResult;

// The start-up sequence, then the menu; ends the program inside the menu.
[[noreturn]] void runProgram(Console& console);
// Menu passes for ever; the closing screen ends the program.
[[noreturn]] void runMenu(Console& console, Scenario& scenario, EffectsResult& result);

void showTitleScreen(Console& console);
// The closing statement and the bounded closing wait; ends the program.
[[noreturn]] void showClosingScreen(Console& console);

}  // namespace kestravo
