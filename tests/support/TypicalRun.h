// The typical run of the program, on the in-memory port: for the tests and
// the benchmarks that follow it.
#pragma once

#include <string_view>

#include "interactive/Program.h"
#include "console/Console.h"
#include "support/FakePort.h"

namespace kestravo::testing {

// The title's key, 20 kt, the default windspeed, the seven start-up
// screens, menu 2 and its key, Q, and a key for the closing wait.
inline constexpr std::string_view kTypicalRun = "x20\r\rxxxxxxx2\rxq\rx";

// Types the typical run into `port` and runs the program on it to its end;
// gives the exit status.
inline int runTypical(FakePort& port) {
    port.type(kTypicalRun);
    try {
        Console console(port);
        runProgram(console);
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

}  // namespace kestravo::testing
