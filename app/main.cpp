// KESTRAVO: the program's entry. Sets the locale, opens the terminal port and
// the console, runs the program and turns its end into the exit status.
#include <clocale>
#include <new>
#include <string_view>

#include "app/Program.h"
#include "console/Console.h"
#include "console/TerminalPort.h"

namespace {

using kestravo::Console;
using kestravo::ProgramExit;

// An exception that should never happen still ends the program the way any
// other failure does: with the fatal error report and the terminal given back.
int endByFatalError(Console& console, std::string_view message) {
    try {
        kestravo::fatalError(console, message);
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (...) {
    }
    return 1;
}

int run(Console& console) {
    try {
        kestravo::runProgram(console);
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const std::bad_alloc&) {
        return endByFatalError(console, "Out of memory");
    } catch (...) {
        return endByFatalError(console, "Internal error");
    }
}

}  // namespace

int main() {
    // The locale matters only for the terminal's character set; loading
    // every category would cost a file per category at each start.
    std::setlocale(LC_CTYPE, "");
    try {
        kestravo::TerminalPort port;
        Console console(port);
        return run(console);
    } catch (const ProgramExit& exit) {
        // The output failed before the program got going; the port has given
        // the terminal back.
        return exit.status;
    }
}
