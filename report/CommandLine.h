// The command line: what the arguments ask for, read and checked before
// anything is computed. Pure: the arguments in, a request or the text for
// standard error out; nothing here reads, writes or ends the program.
//
// Values are read as the dialogue reads a typed number (readNumberEntry) and
// judged by the dialogue's own rules (Scenario.h), so a value the dialogue
// refuses is refused here, with the same text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/FalloutOptions.h"
#include "plume/Sphere.h"
#include "report/PlumeMap.h"
#include "model/Scenario.h"

namespace kestravo {

enum class ReportFormat { Text, Json, Csv, Svg, GeoJson, Kml };

// A report: one scenario per yield of the sweep, all with the same windspeed.
struct ReportRequest {
    std::vector<Scenario> scenarios;
    ReportFormat format = ReportFormat::Text;
    GroundZero groundZero;   // where the map puts the plume (geojson, kml), or the point of --point-at
    FalloutRequest fallout;  // the figures of time, place and shelter asked for
    int mapDecimals = kDefaultMapDecimals;  // of the map's coordinates
};

struct CommandLine {
    enum class Action { Help, Version, Report };
    Action action = Action::Report;
    ReportRequest report;
    // Lines for standard error that do not stop the report (the fusion
    // warning), without their newlines.
    std::vector<std::string> notices;
};

struct CommandLineReading {
    bool ok = false;
    CommandLine command;  // valid when ok
    // Otherwise the lines for standard error, without their newlines; the
    // program then ends with status 2 and writes nothing on standard output.
    std::vector<std::string> errorLines;
};

// Reads the arguments after the program's name (argv[1] to argv[argc - 1];
// argv itself is left as it is). Meant for a command line with at least one
// argument: with none the program is the interactive one.
CommandLineReading readCommandLine(int argc, const char* const argv[]);

// The usage text of --help, newlines included.
std::string_view helpText();
// The line after a usage error.
inline constexpr std::string_view kTryHelp = "Try 'kestravo --help' for more information.";

}  // namespace kestravo
