// KESTRAVO: the program's entry. Sets the locale; with no arguments opens the
// terminal port and the console, runs the program and turns its end into the
// exit status; with arguments answers the command line on standard output
// without ever touching the terminal.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <new>
#include <string>
#include <string_view>

#include "request/CommandLine.h"
#include "interactive/Program.h"
#include "formats/Reports.h"
#include "request/ScenarioFields.h"
#include "formats/Writer.h"
#include "app/Geodesy.h"
#include "app/Paths.h"
#include "app/Version.h"
#include "console/Console.h"
#include "console/ExitStatus.h"
#include "terminal/RunOnTerminal.h"

namespace {

using kestravo::Console;
using kestravo::ProgramExit;

// An exception that should never happen still ends the program the way any
// other failure does: with the fatal error report and the terminal given back.
// Memory too short even for the report ends it from runOnTerminal, which says
// so once the terminal is given back.
int endByFatalError(Console& console, std::string_view message) {
    try {
        kestravo::fatalError(console, message);
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const std::bad_alloc&) {
        throw;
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

// False when standard error failed.
bool writeError(std::string_view line) { return kestravo::writeFully(2, std::string(line) + "\n"); }

// A sink on a file descriptor; remembers why a write failed.
class FdSink : public kestravo::Sink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    bool write(std::string_view bytes) override {
        if (kestravo::writeFully(fd_, bytes)) return true;
        error_ = errno;
        return false;
    }
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// A source on a file descriptor.
class FdSource : public kestravo::Source {
public:
    explicit FdSource(int fd) : fd_(fd) {}
    std::size_t read(char* into, std::size_t size) override {
        for (;;) {
            const ssize_t got = ::read(fd_, into, size);
            if (got >= 0) return std::size_t(got);
            if (errno == EINTR) continue;
            failure_ = std::string("read failed: ") + std::strerror(errno);
            return 0;
        }
    }
    std::string failure() const override { return failure_; }

private:
    int fd_;
    std::string failure_;
};

// The version, its copyright and its licence, as GNU tools give them.
std::string versionText() {
    return std::string("kestravo ") + kestravo::kVersion + "\nCopyright (c) " + kestravo::kCopyright +
           "\nLicense " + kestravo::kLicense +
           ": you may use, copy, change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Writes the text on standard output; a failed write is a failure.
//
// A closed pipe ends the command line as it ends GNU tools: SIGPIPE, left as
// the caller set it, kills the program at the write (a shell says 141, and
// `set -o pipefail` sees the pipeline fail), or where the caller ignores it
// the write's EPIPE ends it with status 1, quietly, since the reader left on
// purpose. Output nobody read is never reported as a success.
int writeOutput(std::string_view text) {
    if (kestravo::writeFully(1, text)) return kestravo::kExitOk;
    if (errno != EPIPE) writeError(kestravo::outputFailedLine(errno));
    return kestravo::kExitFailure;
}

// A whole file; false with errno set when it cannot be read.
bool readWholeFile(const std::string& path, std::string& into) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, std::size_t(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
    }
    ::close(fd);
    return true;
}

// The map page puts the system's Leaflet inline: its script and styles, read
// now. False, with the line said, when they cannot be read.
bool readLeaflet(kestravo::MapPageRequest& page) {
    const std::string dir = kestravo::kLeafletDir;
    for (const auto& [name, into] :
         {std::pair{"/leaflet.js", &page.leafletJs}, std::pair{"/leaflet.css", &page.leafletCss}}) {
        if (readWholeFile(dir + name, *into)) continue;
        writeError("kestravo: --format html needs the Leaflet library (package " +
                   std::string(kestravo::kLeafletPackage) + "): " + kestravo::escapedText(dir + name) + ": " +
                   std::strerror(errno));
        return false;
    }
    return true;
}

int runReport(kestravo::ReportRequest request) {
    if (request.format == kestravo::ReportFormat::Html && !readLeaflet(request.mapPage))
        return kestravo::kExitFailure;
    int inputFd = -1;
    if (request.input && *request.input != "-") {
        inputFd = ::open(request.input->c_str(), O_RDONLY | O_CLOEXEC);
        if (inputFd < 0) {
            writeError("kestravo: " + kestravo::escapedText(*request.input) + ": " + std::strerror(errno));
            return kestravo::kExitUsage;
        }
    }
    FdSource input(inputFd >= 0 ? inputFd : 0);
    FdSink output(1);
    FdSink messages(2);
    const kestravo::ReportEnd end = kestravo::writeReport(request, &input, output, messages);
    if (inputFd >= 0) ::close(inputFd);
    switch (end) {
    case kestravo::ReportEnd::Done:
        // A warning that could not be written is a failed write like any other.
        return messages.error() == 0 ? kestravo::kExitOk : kestravo::kExitFailure;
    case kestravo::ReportEnd::OutputFailed:
        // A closed pipe quietly (see writeOutput).
        if (output.error() != EPIPE) writeError(kestravo::outputFailedLine(output.error()));
        return kestravo::kExitFailure;
    case kestravo::ReportEnd::Fatal:
    case kestravo::ReportEnd::RecordsPassed:
        return kestravo::kExitFailure;
    case kestravo::ReportEnd::BadRecord:
        return kestravo::kExitUsage;
    }
    return kestravo::kExitFailure;
}

int runCommandLine(int argc, char** argv) {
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
        return writeOutput(versionText());
    case kestravo::CommandLine::Action::Report:
        break;
    }
    return runReport(command.report);
}

}  // namespace

int main(int argc, char** argv) {
    // The locale matters only for the terminal's character set (the command
    // line's reports are UTF-8 and C-locale numbers whatever it is); loading
    // every category would cost a file per category at each start.
    if (argc > 1) {
        try {
            return runCommandLine(argc, argv);
        } catch (const std::bad_alloc&) {
            // Written as it stands: there may be no memory for a copy.
            kestravo::writeFully(2, "kestravo: Out of memory\n");
            return kestravo::kExitFailure;
        } catch (const kestravo::GeodesyUnavailable& error) {
            writeError(std::string("kestravo: ") + error.what());
            return kestravo::kExitFailure;
        }
    }
    std::setlocale(LC_CTYPE, "");
    return kestravo::runOnTerminal(run);
}
