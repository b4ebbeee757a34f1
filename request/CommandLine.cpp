/*
 * Turns the argument array into either a report request or the lines to print when it is refused.
 * scanOptions first collects the raw texts with getopt_long, reading no values; requestOf then
 * checks which options go together, reads the values and fills the request and its scenario
 * defaults. Errors travel as two private exception types, which readCommandLine alone catches and
 * turns into error lines, so the first problem met is the one reported. The order inside requestOf
 * matters: units come before the lists they apply to, and ground zero before the fallout options.
 * gridSize and helpText serve the finished request and the --help text.
 */
#include "request/CommandLine.h"

#include <getopt.h>

#include <charconv>
#include <limits>

#include <variant>

namespace kestravo {
namespace {

// Long options without a short form get values beyond the characters.
enum LongOnly : int {
    // 256 is the first value past an unsigned char, so no code here can equal a short option's
    // letter. The k...Option codes used in the table below share the same switch, so they must
    // differ from these too.
    kAt = 256,
    kBearing,
    kVersion,
    kInputFormat,
    kKeepGoing,
    kPrecision,
    kTiles,
    kBurstTime,
    kPass,
    kUnits,
    kDoseUnit
};

// The leading colon makes getopt return ':' for a missing value instead of '?', which is what lets
// scanOptions tell the two errors apart. A colon after a letter means that the option takes a
// value.
constexpr char kShortOptions[] = ":y:w:f:i:qh";
// With a null flag pointer, getopt_long returns the row's last member, which the switch in
// scanOptions tests. It also accepts an unambiguous abbreviation, so --yie means --yield. The row
// of nulls ends the table for getopt_long and must stay last.
constexpr option kLongOptions[] = {
    {"yield", required_argument, nullptr, 'y'},
    {"wind", required_argument, nullptr, 'w'},
    {"format", required_argument, nullptr, 'f'},
    {"input", required_argument, nullptr, 'i'},
    {"input-format", required_argument, nullptr, kInputFormat},
    {"keep-going", no_argument, nullptr, kKeepGoing},
    {"at", required_argument, nullptr, kAt},
    {"bearing", required_argument, nullptr, kBearing},
    {"precision", required_argument, nullptr, kPrecision},
    {"tiles", required_argument, nullptr, kTiles},
    {"burst-time", required_argument, nullptr, kBurstTime},
    {"pass", required_argument, nullptr, kPass},
    {"units", required_argument, nullptr, kUnits},
    {"dose-unit", required_argument, nullptr, kDoseUnit},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"time", required_argument, nullptr, kTimeOption},
    {"stay", required_argument, nullptr, kStayOption},
    {"dose-limit", required_argument, nullptr, kDoseLimitOption},
    {"fission", required_argument, nullptr, kFissionOption},
    {"terrain", required_argument, nullptr, kTerrainOption},
    {"shelter", required_argument, nullptr, kShelterOption},
    {"point", required_argument, nullptr, kPointOption},
    {"point-at", required_argument, nullptr, kPointAtOption},
    {"stay-for", required_argument, nullptr, kStayForOption},
    {"rate-below", required_argument, nullptr, kRateBelowOption},
    {nullptr, 0, nullptr, 0},
};

// Written by hand, so an option added to the table above needs its line here as well. It ends with
// a blank line because helpText appends the paragraph of input keys straight after it.
constexpr std::string_view kHelpBeforeKeys =
    "Usage: kestravo\n"
    "       kestravo --yield KT[,KT...] [--wind MPH[,MPH...]] [--format FORMAT]\n"
    "       kestravo --input FILE [--format FORMAT] [--keep-going]\n"
    "       kestravo --yield LIST [--wind LIST] --format svg\n"
    "       kestravo --yield KT [--wind MPH] --format geojson|kml|html --at LAT,LON\n"
    "                [--bearing DEG] [--precision N] [--burst-time TIME]\n"
    "                [--tiles URL|none]\n"
    "\n"
    "With no arguments: the interactive calculator on the terminal's screen.\n"
    "With --yield or --input: the figures of each scenario on standard output.\n"
    "\n"
    "  -y, --yield LIST        yields in kilotons (0 < KT < 200000)\n"
    "  -w, --wind LIST         windspeeds, 8 to 45 mph (default 15; 0 means 15)\n"
    "  -i, --input FILE        one scenario per record of FILE (- for standard\n"
    "                          input): CSV with a header line, JSON Lines, or\n"
    "                          JSON objects (an array of them, as -f json writes)\n"
    "      --input-format F    csv, jsonl or json (default: JSON when the first\n"
    "                          character is '[' or a '{' alone on its line, JSON\n"
    "                          Lines for another '{', CSV otherwise)\n"
    "      --keep-going        report each bad record and go on; then status 1\n"
    "      --pass COLUMN[,COLUMN...]  input columns carried unchanged to the front\n"
    "                          of each record's output, as id, name and label are\n"
    "  -f, --format FORMAT     text (default), json, jsonl, csv, svg, geojson, kml,\n"
    "                          html\n"
    "      --at LAT,LON        ground zero on the map, in degrees north and east\n"
    "      --bearing DEG       fallout direction on the map, 0 to 360 (default 90)\n"
    "      --precision N       decimals of map coordinates, 0 to 15 (default 6)\n"
    "      --burst-time TIME   the burst's date and time in ISO 8601, for the maps'\n"
    "                          arrival times and the page's clock (default\n"
    "                          1970-01-01T00:00:00Z)\n"
    "      --tiles URL|none    the html page's map tiles ({z}/{x}/{y}; default\n"
    "                          OpenStreetMap's); none: a graticule, no network\n"
    "\n"
    "Fallout over time and place (the drawing and the maps show the point):\n"
    "      --time H            dose rates at H hours after the burst (0.5 to 5000)\n"
    "      --stay START,END    dose over a stay, in hours (END up to 5000, or inf)\n"
    "      --dose-limit RAD    latest exit of a stay that may receive RAD\n"
    "      --stay-for H        earliest entry for H hours within --dose-limit\n"
    "      --rate-below R      when the dose rate falls below R R/HR\n"
    "      --fission F         fission fraction of the yield, 0 < F <= 1 (default 1)\n"
    "      --terrain T         terrain factor, 0 < T <= 1 (default 1: smooth ground)\n"
    "      --shelter NAME|PF   a shelter named in the manual's table, or its PF\n"
    "      --point DOWN[,CROSS]  a place, miles downwind and right of the axis\n"
    "      --point-at LAT,LON  a place on the map around --at, the wind to --bearing\n"
    "\n"
    "      --units U           us (default: miles, feet, mph) or metric (km, m,\n"
    "                          km/h) for every format (text, json, jsonl,\n"
    "                          csv, svg, geojson, kml, html), and for --point\n"
    "                          and --wind\n"
    "      --dose-unit D       rad (default: R/hr and rad) or gy (Gy/h and Gy, 1 R\n"
    "                          taken as 0.01 Gy), also for --dose-limit and\n"
    "                          --rate-below\n"
    "  -q, --quiet             no warnings (errors are still written)\n"
    "  -h, --help              show this text\n"
    "      --version           show the program's version and licence\n"
    "\n"
    "A LIST is items separated by commas, each a number or a range:\n"
    "  START:STOP:STEP     START, START+STEP, ... up to STOP (8:45:1)\n"
    "  START:STOP:xFACTOR  START, START*FACTOR, ... up to STOP (1:100000:x10)\n"
    "A repeated option adds to its list. The scenarios are every yield with\n"
    "every windspeed, yields outer and windspeeds inner.\n"
    "\n"
    "Formats:\n"
    "  text     the three report screens of each scenario as the program shows them;\n"
    "           with --units metric or --dose-unit gy, a page of their figures in\n"
    "           those units\n"
    "  json     an object of every figure for one scenario, an array otherwise\n"
    "  jsonl    one such object per line\n"
    "  csv      a header line, then one row of every figure per scenario\n"
    "  svg      the fallout plume drawn to scale, wind to the right; several\n"
    "           scenarios: one plume per row, all on one scale\n"
    "  geojson  the plume of one scenario on a map; bearings clockwise from north\n"
    "  kml      the same map as KML 2.2, for virtual globes\n"
    "  html     the same map as one self-contained page, with a time control\n"
    "\n";

// Between them: "The columns of a CSV input and the keys of a JSON Lines one
// are the report's input keys: yield_kt, ...;", each key the catalogue's.
constexpr std::string_view kHelpAfterKeys =
    "or their keys in the other units (windspeed_kmh, point_downwind_km,\n"
    "dose_limit_gy), each read in its own. A value a record leaves out is the\n"
    "command line's, or the default; an empty or null stay_end_h beside the\n"
    "record's stay_start_h is a stay with no end. The program's own outputs can\n"
    "be read back: their figures are passed over.\n"
    "Numbers are read as the interactive program reads them (1e3, &H10 and \" 1 5 \",\n"
    "which is 15). Above 200 kilotons a warning goes to standard error.\n"
    "\n"
    "Examples:\n"
    "  kestravo --yield 20\n"
    "  kestravo -y 1:100000:x10 -w 10:40:10 -f csv > grid.csv\n"
    "  kestravo -i scenarios.csv -f jsonl > figures.jsonl\n"
    "  kestravo -y 20 -f geojson --at 30,-140 --bearing 60 > plume.geojson\n"
    "\n"
    "Exit status: 0 done; 1 a fatal error, a failed write, or bad records passed\n"
    "over by --keep-going; 2 a bad command line, a refused value or a bad record.\n";

std::string quoted(std::string_view text) { return quotedValue(text); }

// A usage error: its line, then the pointer to --help.
struct UsageError {
    // Held without the "kestravo: " prefix, which readCommandLine adds.
    std::string what;
};
// A refused value: its one line.
struct Refusal {
    // Unlike a usage error, this is printed without the pointer to --help: the option was right
    // and only its value was not.
    std::string line;
};

// Goes back from a code to the full name, so a message says --yield even when --yie was typed. The
// test of o.name skips the closing row, whose value 0 could otherwise match and add a null pointer
// to a string.
std::string longName(int value) {
    for (const option& o : kLongOptions) {
        if (o.name && o.val == value) return std::string("--") + o.name;
    }
    return "--";
}

std::string shortName(int value) { return std::string("-") + char(value); }

// Cuts --colour=red to --colour for a message. Without an '=' find gives npos, and substr then
// keeps the whole argument.
std::string_view untilEquals(std::string_view argument) { return argument.substr(0, argument.find('=')); }

// The options as given, before any value is read. The list options gather
// every value given; the others take their last.
struct GivenOptions {
    std::vector<std::string> yields, winds;
    // An empty optional means that the option was not given, which differs from one given an empty
    // text: requestOf refuses --input '' with its own message.
    std::optional<std::string> format, at, bearing, input, inputFormat, precision, tiles, burstTime, units,
        doseUnit;
    // Still unsplit: one element may name several columns, as in "id,name", and requestOf takes
    // them apart.
    std::vector<std::string> passed;  // each --pass's value
    bool keepGoing = false;
    bool quiet = false;
    // Once set, the scan has stopped, so the other members hold only what came before it, and
    // readCommandLine does not pass them to requestOf.
    std::optional<CommandLine::Action> first;  // --help or --version, the first met
    std::vector<std::string> operands;
    FalloutOptionTexts fallout;
};

GivenOptions scanOptions(int argc, const char* const argv[]) {
    // getopt_long may reorder the array it is given: it gets a copy. It only
    // reads the texts themselves.
    std::vector<char*> args;
    // getopt_long skips element 0 as the program's name. Supplying it here also means that argv[0]
    // is never read.
    args.push_back(const_cast<char*>("kestravo"));
    for (int i = 1; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    // Keeps the null that ends an argument array; count leaves it out again, so it is never taken
    // for an operand.
    args.push_back(nullptr);
    const int count = int(args.size()) - 1;

    GivenOptions given;
    // Zero rather than 1 makes glibc also forget its place inside a cluster of short options. An
    // earlier scan that returned at the h of -hq would otherwise leave the q pending. This state
    // is global, so two scans must not run at once.
    optind = 0;  // a fresh scan, whatever came before
    opterr = 0;  // the messages are ours
    for (;;) {
        // Operands are moved behind the options as the scan goes, unless POSIXLY_CORRECT is set,
        // so options after an operand are still found. optarg and optind are overwritten by the
        // next call, so each case copies optarg at once.
        const int c = getopt_long(count, args.data(), kShortOptions, kLongOptions, nullptr);
        if (c == -1) break;
        switch (c) {
        case 'y':
            given.yields.emplace_back(optarg);
            break;
        case 'w':
            given.winds.emplace_back(optarg);
            break;
        case 'f':
            // Assigning rather than appending is what makes the last of several --format options
            // win.
            given.format = optarg;
            break;
        case 'i':
            given.input = optarg;
            break;
        case kInputFormat:
            given.inputFormat = optarg;
            break;
        case kKeepGoing:
            given.keepGoing = true;
            break;
        case kAt:
            given.at = optarg;
            break;
        case kBearing:
            given.bearing = optarg;
            break;
        case kPrecision:
            given.precision = optarg;
            break;
        case kUnits:
            given.units = optarg;
            break;
        case kDoseUnit:
            given.doseUnit = optarg;
            break;
        case kPass:
            given.passed.emplace_back(optarg);
            break;
        case kTiles:
            given.tiles = optarg;
            break;
        case kBurstTime:
            given.burstTime = optarg;
            break;
        case 'q':
            given.quiet = true;
            break;
        case 'h':
            // Leaving at once means that later arguments are not looked at: --help --bogus shows
            // the help, while --bogus --help is a usage error.
            given.first = CommandLine::Action::Help;
            return given;
        case kVersion:
            given.first = CommandLine::Action::Version;
            return given;
        // args[optind - 1] is the option as typed, and its dashes choose the form of the name. In
        // -qy without a value it is "-qy", so the message names -y; for --yie it names --yield.
        case ':':
            // The option was the last argument, so it is the one just read.
            throw UsageError{"option " +
                             quoted(std::string_view(args[std::size_t(optind - 1)]).starts_with("--")
                                        ? longName(optopt)
                                        : shortName(optopt)) +
                             " needs a value"};
        // Reached by the fallout options' codes and by '?', which stands for both an unknown
        // option and an unwanted value; optopt tells these apart. With glibc an ambiguous
        // abbreviation such as --ti (time or tiles) also leaves optopt 0 and is reported as
        // unknown.
        default:
            // keep sees the code before the error tests do, and a true result ends the case. This
            // break leaves only the switch, so the scan goes on.
            if (given.fallout.keep(c, optarg)) break;
            // An unknown long option leaves no character; a long option
            // without values given one names itself; any other character
            // is an unknown short option.
            if (optopt == 0)
                throw UsageError{"unknown option " + quoted(untilEquals(args[std::size_t(optind - 1)]))};
            // These are the table's no_argument rows, and a new one must be added here. Without
            // that, --name=x would fall to the last message, which squeezes the code into a single
            // character.
            if (optopt == 'h' || optopt == 'q' || optopt == kVersion || optopt == kKeepGoing)
                throw UsageError{"option " + quoted(longName(optopt)) + " takes no value"};
            throw UsageError{"unknown option " + quoted(shortName(optopt))};
        }
    }
    // By now optind stands at the first operand, including whatever followed a bare "--".
    for (int i = optind; i < count; ++i) given.operands.emplace_back(args[std::size_t(i)]);
    return given;
}

ReportFormat formatNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, ReportFormat> kFormats[] = {
        {"text", ReportFormat::Text}, {"json", ReportFormat::Json}, {"jsonl", ReportFormat::JsonLines},
        {"csv", ReportFormat::Csv},   {"svg", ReportFormat::Svg},   {"geojson", ReportFormat::GeoJson},
        {"kml", ReportFormat::Kml},   {"html", ReportFormat::Html},
    };
    // The match is exact, so "JSON" is refused. A new format needs its row, its word in the
    // message below and, if it draws, its place among the page, map and picture tests of
    // requestOf.
    for (const auto& [known, format] : kFormats) {
        if (name == known) return format;
    }
    throw UsageError{"unknown format " + quoted(name) +
                     " (text, json, jsonl, csv, svg, geojson, kml or html)"};
}

InputFormat inputFormatNamed(std::string_view name) {
    if (name == "csv") return InputFormat::Csv;
    if (name == "jsonl") return InputFormat::JsonLines;
    if (name == "json") return InputFormat::Json;
    throw UsageError{"unknown input format " + quoted(name) + " (csv, jsonl or json)"};
}

// The decimals of --precision: a whole number from 0 to kMaxMapDecimals.
int mapDecimals(std::string_view text) {
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    // from_chars leaves this untouched when it fails, so -1 never passes for a result.
    int value = -1;
    // from_chars takes a minus sign but no plus: "-1" is a whole number out of range, while "+3"
    // is not a whole number here.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too big for int still counts as whole, because from_chars consumes its digits and
    // reports a range error. So 99999999999 is "out of range", while 3.5, where reading stops at
    // the point, is "not a whole number".
    const bool whole =
        !digits.empty() && end == digits.data() + digits.size() && error != std::errc::invalid_argument;
    if (whole && error == std::errc{} && value >= 0 && value <= kMaxMapDecimals) return value;
    throw Refusal{refusalLine("--precision", text, {whole ? "out of range" : "not a whole number"},
                              "the decimals must be from 0 to " + std::to_string(kMaxMapDecimals))};
}

// One value by its field's reader, into the defaults.
void readField(std::string_view option, std::string_view key, std::string_view whole, std::string_view text,
               ScenarioInputs& into) {
    // The lookup is not tested for null, so key must be one that the scenario fields have; the
    // callers pass fixed names.
    const ScenarioField& field = *fieldWithKey(key);
    try {
        field.read(text, into);
    } catch (const ValueRefusal& refusal) {
        // The message quotes whole, not text: with --at 30,x the reader sees only "x", but the
        // user is shown the argument as typed.
        throw Refusal{refusalLine(option, whole, refusal, field.range)};
    }
}

// Appends the items of each value in turn, so --yield 1 --yield 5,10 gives the same list as
// --yield 1,5,10. The units affect only the range quoted in a refusal.
void addList(ValueList& list, std::string_view option, const std::vector<std::string>& values,
             catalogue::Units units) {
    const std::string_view range = rangeIn(fieldWithOption(option), units);
    for (const std::string& value : values) {
        try {
            addListItems(list, value);
        } catch (const ListRefusal& refusal) {
            // Names the one item at fault instead of the whole list. Items already added stay in
            // the list, but the exception abandons the request that holds it.
            throw Refusal{refusalLine(option, refusal.item, {refusal.problem}, range)};
        }
    }
}

// --units and --dose-unit.
catalogue::Units unitsOf(const GivenOptions& given) {
    using catalogue::Units;
    // Starts at miles and rad, so "us" and "rad" need no assignment: they are only kept from being
    // refused.
    Units units;
    if (given.units) {
        if (*given.units == "metric") {
            units.system = Units::System::Metric;
        } else if (*given.units != "us") {
            throw UsageError{"--units " + quoted(*given.units) + ": us or metric"};
        }
    }
    if (given.doseUnit) {
        if (*given.doseUnit == "gy") {
            units.dose = Units::Dose::Gray;
        } else if (*given.doseUnit != "rad") {
            throw UsageError{"--dose-unit " + quoted(*given.doseUnit) + ": rad or gy"};
        }
    }
    return units;
}

ReportRequest requestOf(const GivenOptions& given) {
    // No operand has a meaning, so kestravo 20 is refused instead of being taken as a yield.
    if (!given.operands.empty()) throw UsageError{"unexpected argument " + quoted(given.operands.front())};
    ReportRequest request;
    if (given.format) request.format = formatNamed(*given.format);
    // Exactly one source of scenarios gets past this test: a file, or a list of yields. The
    // options that only make sense for a file are refused in the other branch, so they are not
    // silently ignored.
    if (given.input) {
        if (!given.yields.empty() || !given.winds.empty())
            throw UsageError{"--input gives the yields and windspeeds: not with --yield or --wind"};
        if (given.input->empty()) throw UsageError{"--input '': an empty file name"};
        request.input = *given.input;
    } else {
        if (given.yields.empty()) throw UsageError{"no --yield or --input given"};
        if (given.inputFormat) throw UsageError{"--input-format is for --input"};
        if (given.keepGoing) throw UsageError{"--keep-going is for --input"};
        if (!given.passed.empty()) throw UsageError{"--pass is for --input"};
    }
    for (const std::string& value : given.passed) {
        // Takes one name off the front each time round. "id,name" gives "id", then "name", whose
        // missing comma ends the loop; "id,", ",id" and an empty value each produce an empty name
        // and are refused.
        for (std::string_view names = value;;) {
            const std::size_t comma = names.find(',');
            const std::string_view name = names.substr(0, comma);
            if (name.empty()) throw Refusal{"--pass " + quoted(value) + ": an empty column name"};
            // A column that the scenario reads cannot also be passed through.
            if (fieldWithKey(name) != nullptr)
                throw Refusal{"--pass " + quoted(value) + ": " + quoted(name) +
                              " is an input of the scenario"};
            request.passed.emplace_back(name);
            if (comma == std::string_view::npos) break;
            names.remove_prefix(comma + 1);
        }
    }
    if (given.inputFormat) request.inputFormat = inputFormatNamed(*given.inputFormat);
    request.keepGoing = given.keepGoing;
    request.quiet = given.quiet;

    const bool page = request.format == ReportFormat::Html;
    // The three flags nest: the page is a map, and a map is a picture. A format that is a picture
    // but not a map is therefore SVG, which the tests below rely on.
    const bool map = request.format == ReportFormat::GeoJson || request.format == ReportFormat::Kml || page;
    const bool picture = map || request.format == ReportFormat::Svg;
    const std::string formatName = given.format.value_or("");
    if (map && request.input)
        throw UsageError{"--format " + formatName + " is for one scenario, not --input"};
    // Maps with an input have already thrown above, so the message can name svg outright.
    if (picture && request.input)
        throw UsageError{"--format svg draws the scenarios of --yield and --wind, not --input"};
    if (map && !given.at) throw UsageError{"--format " + formatName + " needs --at LAT,LON"};
    // Outside the maps these two still have a use with --point-at, which needs a ground zero, and
    // with --input, where they become defaults for the records.
    if (!map && !placesAPoint(given.fallout) && !request.input && (given.at || given.bearing))
        throw UsageError{
            "--at and --bearing are for the maps (geojson, kml, html), --point-at or --input only"};
    if (!map && given.precision) throw UsageError{"--precision is for the maps (geojson, kml, html) only"};
    if (given.precision) request.mapDecimals = mapDecimals(*given.precision);
    if (!map && given.burstTime) throw UsageError{"--burst-time is for the maps (geojson, kml, html) only"};
    if (given.burstTime) {
        const std::optional<UtcMilliseconds> burst = readIsoTime(*given.burstTime);
        if (!burst)
            throw Refusal{
                refusalLine("--burst-time", *given.burstTime, {"not a date and time"},
                            "an ISO 8601 time such as 2027-01-04T06:30:00Z or 2027-01-04T07:30+01:00")};
        request.burstTime = *burst;
    }
    if (!page && given.tiles) throw UsageError{"--tiles is for the map page (html) only"};
    if (given.tiles) {
        if (given.tiles->empty()) throw UsageError{"--tiles '': no URL (none for no tiles)"};
        // An empty optional stands for no tiles. Without --tiles the assignment is skipped and
        // mapPage keeps its own default.
        request.mapPage.tilesUrl = *given.tiles == "none" ? std::nullopt : std::optional(*given.tiles);
    }

    // Must come before the lists and the fallout options, whose numbers are given in these units.
    request.units = unitsOf(given);
    request.defaults.units = request.units;
    request.defaults.falloutUnits = FalloutUnits::all(request.units);
    if (request.units.system == catalogue::Units::System::Metric) {
        // Set before addList fills the list, since the --wind items are then in km/h. Yields are
        // in kilotons in either system and get no conversion.
        request.winds.convert = windMphOfKmh;
    }
    addList(request.yields, "--yield", given.yields, request.units);
    addList(request.winds, "--wind", given.winds, request.units);
    // Can only be counted once both lists are filled. It is 0 with --input, so neither limit below
    // applies to a file. For a map, --yield 1,2 without --wind counts 2 and is refused.
    const std::uint64_t scenarios = request.gridSize();
    if (map && scenarios > 1)
        throw UsageError{"--format " + formatName + " is for one scenario, not " + std::to_string(scenarios)};
    if (!map && picture && scenarios > kMaxDrawnPlumes)
        throw UsageError{"--format svg draws at most " + std::to_string(kMaxDrawnPlumes) +
                         " scenarios, not " + std::to_string(scenarios)};

    ScenarioInputs& defaults = request.defaults;
    if (given.at) {
        const std::string_view at = *given.at;
        const std::size_t comma = at.find(',');
        // Exactly one comma is wanted, so both "30" and "30,-140,5" stop here. For "30,-140" the
        // comma is at index 2, and "30" and "-140" go to their own readers.
        if (comma == std::string_view::npos || at.find(',', comma + 1) != std::string_view::npos)
            throw Refusal{refusalLine("--at", at, {"LAT,LON wanted"}, "two numbers of degrees")};
        readField("--at", "lat", at, at.substr(0, comma), defaults);
        readField("--at", "lon", at, at.substr(comma + 1), defaults);
    }
    if (given.bearing) readField("--bearing", "bearing_deg", *given.bearing, *given.bearing, defaults);
    // The fallout options, read once ground zero is known.
    defaults.falloutTexts = given.fallout;
    // The ground zero is handed over only if --at was given. Otherwise an empty optional goes in,
    // so that a default position is not taken for a chosen one.
    auto fallout = readFalloutOptions(
        given.fallout, given.at ? std::optional(defaults.groundZero) : std::nullopt, defaults.falloutUnits);
    // The result holds either a finished refusal line or the request; the string must be ruled out
    // before std::get takes the other.
    if (auto* line = std::get_if<std::string>(&fallout)) throw Refusal{*line};
    defaults.fallout = std::get<FalloutRequest>(std::move(fallout));
    return request;
}

// Leaves ok as constructed; only the success path of readCommandLine sets it to true.
CommandLineReading refusedWith(std::vector<std::string> lines) {
    CommandLineReading reading;
    reading.errorLines = std::move(lines);
    return reading;
}

}  // namespace

std::uint64_t ReportRequest::gridSize() const {
    // The number of records in a file is not known at this point.
    if (input) return 0;
    const std::uint64_t y = yields.size();
    // An empty wind list counts as one, for the default windspeed; an empty yield list makes the
    // product 0. The test that follows divides instead of multiplying, because the product itself
    // could wrap: 2^33 yields with 2^32 winds exceed max / 2^32 = 2^32 - 1, so the maximum is
    // returned.
    const std::uint64_t w = winds.empty() ? 1 : winds.size();
    // Lists of many long ranges may hold more than 2^64 pairs: as many as can be said.
    if (w != 0 && y > std::numeric_limits<std::uint64_t>::max() / w)
        return std::numeric_limits<std::uint64_t>::max();
    return y * w;
}

std::string_view helpText() {
    // Built on the first call and kept for the whole run, so the returned view stays valid.
    static const std::string text = [] {
        std::string out(kHelpBeforeKeys);
        std::string line = "The columns of a CSV input and the keys of a JSON Lines one are the report's";
        out += line + "\n";
        line = "input keys:";
        const std::span<const ScenarioField> fields = scenarioFields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Each word carries its leading space and its comma; the last takes a semicolon, since
            // kHelpAfterKeys goes on with the same sentence.
            const std::string word = " " + std::string(fields[i].key()) + (i + 1 < fields.size() ? "," : ";");
            // Wraps at 78 columns. With 70 characters in the line, " yield_kt," adds 10 and makes
            // 80, so the line is written out and the key starts the next one without its space.
            if (line.size() + word.size() > 78) {
                out += line + "\n";
                line = word.substr(1);
            } else {
                line += word;
            }
        }
        // The loop writes a line only when the next word does not fit, so the last one is still
        // pending here.
        return out + line + "\n" + std::string(kHelpAfterKeys);
    }();
    return text;
}

CommandLineReading readCommandLine(int argc, const char* const argv[]) {
    try {
        const GivenOptions given = scanOptions(argc, argv);
        CommandLineReading reading;
        reading.ok = true;
        // Returning before requestOf lets --help and --version work without --yield or --input. An
        // argument array with no options gets no such exit and ends in the "no --yield or --input
        // given" error.
        if (given.first) {
            reading.command.action = *given.first;
            return reading;
        }
        reading.command.report = requestOf(given);
        return reading;
    } catch (const UsageError& error) {
        // Two lines, the problem and the pointer to --help; a Refusal below gives just one.
        // Exceptions of other types pass through to the caller.
        return refusedWith({"kestravo: " + error.what, std::string(kTryHelp)});
    } catch (const Refusal& refusal) {
        return refusedWith({"kestravo: " + refusal.line});
    }
}

}  // namespace kestravo
