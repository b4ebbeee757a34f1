// KESTRAVO: the program's entry. Sets the locale; with no arguments opens the
// terminal port and the console, runs the program and turns its end into the
// exit status; with arguments answers the command line on standard output
// without ever touching the terminal.
#include <cerrno>
#include <clocale>
#include <new>
#include <string>
#include <string_view>

#include "report/CommandLine.h"
#include "interactive/Program.h"
#include "report/Reports.h"
#include "app/Version.h"
#include "console/Console.h"
#include "console/ExitStatus.h"
#include "terminal/RunOnTerminal.h"
#include "terminal/TerminalSignals.h"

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
    return kestravo::kExitFailure;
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

void writeError(std::string_view line) { kestravo::writeFully(2, std::string(line) + "\n"); }

// Writes the text on standard output. A closed pipe (the reader had enough)
// is a quiet end, as in the interactive program; any other failure a failed
// one.
int writeOutput(std::string_view text) {
    if (kestravo::writeFully(1, text) || errno == EPIPE) return kestravo::kExitOk;
    writeError(kestravo::outputFailedLine(errno));
    return kestravo::kExitFailure;
}

int runCommandLine(int argc, char** argv) {
    kestravo::terminal_signals::ignoreBrokenPipe();
    const kestravo::CommandLineReading reading = kestravo::readCommandLine(argc, argv);
    if (!reading.ok) {
        for (const std::string& line : reading.errorLines) writeError(line);
        return kestravo::kExitUsage;
    }
    const kestravo::CommandLine& command = reading.command;
    switch (command.action) {
    case kestravo::CommandLine::Action::Help:
        return writeOutput(kestravo::helpText());
    case kestravo::CommandLine::Action::Version:
        return writeOutput(std::string("kestravo ") + kestravo::kVersion + "\n");
    case kestravo::CommandLine::Action::Report:
        break;
    }
    for (const std::string& line : command.notices) writeError(line);
    const kestravo::Report report = kestravo::makeReport(command.report);
    if (!report.failure.empty()) {
        writeError("kestravo: " + report.failure);
        return kestravo::kExitFailure;
    }
    return writeOutput(report.output);
}

}  // namespace

int main(int argc, char** argv) {
    // The locale matters only for the terminal's character set; loading
    // every category would cost a file per category at each start.
    std::setlocale(LC_CTYPE, "");
    if (argc > 1) {
        try {
            return runCommandLine(argc, argv);
        } catch (const std::bad_alloc&) {
            writeError("kestravo: Out of memory");
            return kestravo::kExitFailure;
        }
    }
    return kestravo::runOnTerminal(run);
}
