// The frame of a program on the console: the terminal port on standard input
// and output, the console on it, and the status the program's end carries.
#pragma once

#include <new>

#include "console/Console.h"
#include "console/ExitStatus.h"
#include "terminal/TerminalPort.h"

namespace kestravo {

// Runs `body(console)` and gives its result, or the status of the end that
// stopped it (an output that failed before the program got going included).
// The port gives the terminal back on every way out. Memory that runs out
// before the console can show a report is reported on standard error.
template <typename Body>
int runOnTerminal(Body&& body) {
    try {
        TerminalPort port;
        Console console(port);
        return body(console);
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const std::bad_alloc&) {
        writeFully(2, "kestravo: Out of memory\n");
        return kExitFailure;
    }
}

}  // namespace kestravo
