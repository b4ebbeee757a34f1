// The command line: what the arguments ask for, read and checked before
// anything is computed. Pure: the arguments in, a request or the text for
// standard error out; nothing here reads, writes or ends the program.
//
// Every value is read by its field's reader (ScenarioFields.h), the one a
// scenario file's column goes through too, so a value the dialogue refuses
// is refused here, on one line that names the option, the value and what is
// accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "request/BurstTime.h"
#include "request/Ranges.h"
#include "request/ScenarioFields.h"
#include "request/ScenarioInput.h"

namespace kestravo {

// The decimals of the map's coordinates by default: 1e-6 degrees, about
// 0.1 m on the ground, as RFC 7946 section 11.2 suggests.
inline constexpr int kDefaultMapDecimals = 6;
inline constexpr int kMaxMapDecimals = 15;

enum class ReportFormat { Text, Json, JsonLines, Csv, Svg, GeoJson, Kml, Html };

// The tiles the map page draws under the plume by default.
inline constexpr const char* kDefaultTilesUrl = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

// The map page's base map, and the Leaflet library it puts inline: read by
// the program from the system's files before the page is written.
struct MapPageRequest {
    std::optional<std::string> tilesUrl = std::string(kDefaultTilesUrl);  // none: a graticule, no network
    std::string leafletJs, leafletCss;
};

// The most scenarios one drawing takes, one row each.
inline constexpr std::uint64_t kMaxDrawnPlumes = 100;

// A report: the scenarios of the grid of yields (outer) and winds (inner),
// or those of the records of an input.
struct ReportRequest {
    ValueList yields{judgedYield, yieldBand, {}};
    ValueList winds{judgedWind, windBand, {}};  // none: the default windspeed
    ReportFormat format = ReportFormat::Text;
    // The values of the options that are not lists: every scenario's, and
    // what a record takes for a value it does not give.
    ScenarioInputs defaults;
    std::optional<std::string> input;  // a file's name, "-" for standard input
    InputFormat inputFormat = InputFormat::Detect;
    bool keepGoing = false;                 // a bad record is reported and the run goes on
    std::vector<std::string> passed;        // --pass: the input's columns carried to the output
    bool quiet = false;                     // no warnings
    int mapDecimals = kDefaultMapDecimals;  // of the map's coordinates
    // The burst's time, from which the maps count their time stamps; none:
    // kDefaultBurstTime, and the map page shows hours after the burst alone.
    std::optional<UtcMilliseconds> burstTime;
    // The map page's tiles; its Leaflet files are read by the program before
    // the report is written.
    MapPageRequest mapPage;
    // The units of json, jsonl and csv, and of --point and --dose-limit.
    catalogue::Units units;

    // The number of scenarios of the grid (none with an input).
    std::uint64_t gridSize() const;
};

struct CommandLine {
    enum class Action { Help, Version, Report };
    Action action = Action::Report;
    ReportRequest report;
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
// argument: with none the program is the interactive one. --help and
// --version act as met: the first of them wins, over anything after it.
CommandLineReading readCommandLine(int argc, const char* const argv[]);

// The usage text of --help, newlines included.
std::string_view helpText();
// The line after a usage error.
inline constexpr std::string_view kTryHelp = "Try 'kestravo --help' for more information.";

}  // namespace kestravo
