// How the program's ends reach main.
#pragma once

namespace kestravo {

// Thrown by the program's ends (endProgram, the break keys, fatalError, an
// output that failed) once the terminal has been given back; the program's
// main catches it and exits with its status. Nothing else ever catches it.
struct ProgramExit {
    int status;
};

}  // namespace kestravo
