// The closing screen.
#pragma once

namespace kestravo {

class Console;

// The closing statement and the bounded closing wait; ends the program.
[[noreturn]] void showClosingScreen(Console& console);

}  // namespace kestravo
