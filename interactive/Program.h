// The program driver: the start-up sequence, then the menu.
#pragma once

namespace kestravo {

class Console;

// The start-up sequence, then the menu; ends the program inside the menu.
[[noreturn]] void runProgram(Console& console);

}  // namespace kestravo
