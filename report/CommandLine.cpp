/*
 * Turns the arguments into a checked report request, or into the lines that explain why there is
 * none. Control runs in stages inside readCommandLine: getopt_long gathers the option texts
 * untouched, the texts are then parsed and checked against each other, and last the dialogue's
 * rules judge the yields and the wind. Parsing helpers signal trouble by throwing UsageError,
 * which is caught in one place, while refusals in the dialogue's own words are returned directly.
 * The scan works through getopt's global variables, so two readings must not run at the same time.
 */
#include "report/CommandLine.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <variant>

#include "console/EntryReader.h"

namespace kestravo {
namespace {

// Long options without a short form get values beyond the characters.
enum LongOnly : int { kAt = 256, kBearing, kPrecision, kVersion };

// The leading colon makes getopt_long return ':' for a missing value instead of '?', which is how
// scanOptions tells "needs a value" from "unknown option". A colon after a letter means that the
// letter takes a value.
constexpr char kShortOptions[] = ":y:w:f:h";
// Every val must be distinct, since both the switch in scanOptions and longName find an option by
// it. getopt_long needs the row of zeros to know where the table ends. It also accepts an
// unambiguous beginning of a name, so a new option can make a shortening ambiguous that worked
// before.
constexpr option kLongOptions[] = {
    {"yield", required_argument, nullptr, 'y'},
    {"wind", required_argument, nullptr, 'w'},
    {"format", required_argument, nullptr, 'f'},
    {"at", required_argument, nullptr, kAt},
    {"bearing", required_argument, nullptr, kBearing},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"precision", required_argument, nullptr, kPrecision},
    {"time", required_argument, nullptr, kTimeOption},
    {"stay", required_argument, nullptr, kStayOption},
    {"dose-limit", required_argument, nullptr, kDoseLimitOption},
    {"fission", required_argument, nullptr, kFissionOption},
    {"terrain", required_argument, nullptr, kTerrainOption},
    {"shelter", required_argument, nullptr, kShelterOption},
    {"point", required_argument, nullptr, kPointOption},
    {"point-at", required_argument, nullptr, kPointAtOption},
    {nullptr, 0, nullptr, 0},
};

constexpr std::string_view kHelp =
    "Usage: kestravo\n"
    "       kestravo --yield KT[,KT...] [--wind MPH] [--format text|json|csv]\n"
    "       kestravo --yield KT[,KT...] [--wind MPH] --format svg\n"
    "       kestravo --yield KT [--wind MPH] --format geojson|kml --at LAT,LON\n"
    "                [--bearing DEG] [--precision N]\n"
    "\n"
    "With no arguments: the interactive calculator on the terminal's screen.\n"
    "With --yield: the figures of each yield on standard output, and the end.\n"
    "\n"
    "  -y, --yield KT[,KT...]  yield in kilotons (0 < KT < 200000); a list: a sweep\n"
    "  -w, --wind MPH          windspeed, 8 to 45 mph (default 15; 0 means 15)\n"
    "  -f, --format FORMAT     text (the default), json, csv, svg, geojson or kml\n"
    "      --at LAT,LON        ground zero on the map, in degrees north and east\n"
    "      --bearing DEG       fallout direction on the map, 0 to 360 (default 90)\n"
    "      --precision N       decimals of map coordinates, 0 to 15 (default 6)\n"
    "\n"
    "Fallout over time and place (the drawing and the maps show the point):\n"
    "      --time H            dose rates at H hours after the burst (0.5 to 5000)\n"
    "      --stay START,END    dose over a stay, in hours (END up to 5000, or inf)\n"
    "      --dose-limit RAD    latest exit of a stay that may receive RAD\n"
    "      --fission F         fission fraction of the yield, 0 < F <= 1 (default 1)\n"
    "      --terrain T         terrain factor, 0 < T <= 1 (default 1: smooth ground)\n"
    "      --shelter NAME|PF   a shelter named in the manual's table, or its PF\n"
    "      --point DOWN[,CROSS]  a place, miles downwind and right of the axis\n"
    "      --point-at LAT,LON  a place on the map around --at, the wind to --bearing\n"
    "  -h, --help              show this text\n"
    "      --version           show the program's version\n"
    "\n"
    "Formats:\n"
    "  text     the three report screens of each yield, as the program shows them\n"
    "  json     an object of every figure for one yield, an array for a sweep\n"
    "  csv      a header line, then one row of every figure per yield\n"
    "  svg      the fallout plume drawn to scale, wind to the right; a sweep:\n"
    "           one plume per row, all on one scale\n"
    "  geojson  the plume of one yield on a map; bearings clockwise from north\n"
    "  kml      the same map as KML 2.2, for virtual globes\n"
    "\n"
    "Numbers are read as the interactive program reads them (1e3, &H10 and \" 1 5 \",\n"
    "which is 15). Above 200 kilotons a warning goes to standard error. A value the\n"
    "interactive program refuses ends the run with its message and status 2 before\n"
    "anything is written.\n"
    "\n"
    "Examples:\n"
    "  kestravo --yield 20\n"
    "  kestravo -y 1,10,100,1000 -w 30 -f csv > sweep.csv\n"
    "  kestravo -y 20 -f geojson --at 30,-140 --bearing 60 > plume.geojson\n"
    "\n"
    "Exit status: 0 done; 1 a fatal error; 2 a bad command line or a refused value.\n";

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Strips spaces but not tabs. For a text of nothing but spaces the search gives npos, which is
// turned into length 0 and so into an empty string.
std::string trimmedRight(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// The result is a view into the caller's text and must not outlive it. The early return matters:
// substr would throw if it were given npos as its start.
std::string_view trimmed(std::string_view text) {
    const std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// Empty items are kept, so "1,,2" gives "1", "" and "2", and an empty text gives one empty item.
// The result therefore has at least one element, which readCommandLine relies on when it takes the
// first scenario. The items are views into the text passed in.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> items;
    for (;;) {
        const std::size_t comma = text.find(',');
        // Without a comma this is substr(0, npos), which takes the whole remainder as the last
        // item.
        items.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return items;
        text.remove_prefix(comma + 1);
    }
}

// A usage error: its line, then the pointer to --help.
struct UsageError {
    std::string what;
};

// Finds the long spelling by val, so 'h' gives "--help" even though it is also a short option. The
// test of o.name skips the closing row, whose name is null.
std::string longName(int value) {
    for (const option& o : kLongOptions) {
        if (o.name && o.val == value) return std::string("--") + o.name;
    }
    return "--";
}

std::string shortName(int value) { return std::string("-") + char(value); }

// Cuts "--colour=red" down to "--colour" for the message; without an equals sign, substr receives
// npos and keeps the whole argument.
std::string_view untilEquals(std::string_view argument) { return argument.substr(0, argument.find('=')); }

UsageError badValue(std::string_view option, std::string_view text, std::string_view why) {
    return {"bad " + std::string(option) + " value " + quoted(text) + ": " + std::string(why)};
}

// A number by the dialogue's entry rules, in single precision; a refusal
// says what the dialogue would have written before "Redo from start".
float entryNumber(std::string_view option, std::string_view text) {
    const NumberReading reading = readNumberEntry(text);
    const char* refusal = refusalMessage(reading.outcome);
    if (refusal == nullptr) return reading.value;
    // An accepted entry has a null refusal, while an empty refusal is still a refusal but has no
    // words of its own, so it gets some here. Testing the text alone without the null check would
    // mix up the two.
    throw badValue(option, text, *refusal != '\0' ? refusal : "not a number");
}

// A map coordinate or bearing: a decimal number in double precision (a
// single's 24 bits would move a point on the map by up to a metre), blanks
// allowed around it.
double decimalDegrees(std::string_view option, std::string_view whole, std::string_view text) {
    std::string_view digits = trimmed(text);
    // std::from_chars accepts a minus sign but no plus, so "+30" has to lose its sign first.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing stops quietly at the first character that does not fit, so "12x" yields 12 with no
    // error; comparing end with the end of the text is what refuses it. The isfinite test is
    // needed because from_chars also reads "inf" and "nan". The message quotes the whole option
    // value, not just the half being read.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        !std::isfinite(value))
        throw badValue(option, whole, "not a number");
    return value;
}

// Both ends belong to the range: a latitude of 90 passes and 90.5 is refused. A NaN would slip
// through these comparisons, so the value has to come from decimalDegrees, which refuses it.
void checkRange(std::string_view what, double value, double low, double high, std::string_view range,
                std::string_view text) {
    if (value < low || value > high) {
        throw UsageError{"the " + std::string(what) + " must be " + std::string(range) + " degrees, not " +
                         quoted(text)};
    }
}

// The decimals of --precision: a whole number from 0 to kMaxMapDecimals.
int mapDecimals(std::string_view text) {
    // The same whole-text test as for degrees: "6.5" stops at the point and is refused, and so is
    // "+6", because from_chars takes no plus sign.
    const std::string_view digits = trimmed(text);
    int value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value < 0 ||
        value > kMaxMapDecimals)
        throw badValue("--precision", text,
                       "a whole number from 0 to " + std::to_string(kMaxMapDecimals) + " wanted");
    return value;
}

// The options as given, before any value is read. A repeated option takes
// its last value.
struct GivenOptions {
    // An empty optional means that the option was not given, which differs from an option given
    // with an empty value. The cross-checks in valuesOf depend on that difference.
    std::optional<std::string> yield, wind, format, at, bearing, precision;
    bool help = false;
    bool version = false;
    std::vector<std::string> operands;
    FalloutOptionTexts fallout;
};

GivenOptions scanOptions(int argc, const char* const argv[]) {
    // getopt_long may reorder the array it is given: it gets a copy. It only
    // reads the texts themselves.
    std::vector<char*> args;
    // Takes the place of the program's name, which getopt_long skips; argv[0] itself is not read.
    args.push_back(const_cast<char*>("kestravo"));
    for (int i = 1; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    // Keeps the null pointer that ends an argv array, and count leaves it out.
    args.push_back(nullptr);
    const int count = int(args.size()) - 1;

    GivenOptions given;
    // Zero, unlike 1, makes glibc reset its internal scanning state as well as the index.
    optind = 0;  // a fresh scan, whatever came before
    opterr = 0;  // the messages are ours
    for (;;) {
        const int c = getopt_long(count, args.data(), kShortOptions, kLongOptions, nullptr);
        if (c == -1) break;
        switch (c) {
        case 'y':
            given.yield = optarg;
            break;
        case 'w':
            given.wind = optarg;
            break;
        case 'f':
            given.format = optarg;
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
        case 'h':
            given.help = true;
            break;
        case kVersion:
            given.version = true;
            break;
        case ':':
            // The option was the last argument, so it is the one just read.
            throw UsageError{"option " +
                             quoted(std::string_view(args[std::size_t(optind - 1)]).starts_with("--")
                                        ? longName(optopt)
                                        : shortName(optopt)) +
                             " needs a value"};
        default:
            // The fallout options are recognised here, before the error handling. What keep turns
            // down is an error return from getopt_long, and optopt then says which kind.
            if (given.fallout.keep(c, optarg)) break;
            // An unknown long option leaves no character; a long option
            // without values given one names itself; any other character
            // is an unknown short option.
            if (optopt == 0)
                throw UsageError{"unknown option " + quoted(untilEquals(args[std::size_t(optind - 1)]))};
            if (optopt == 'h' || optopt == kVersion)
                throw UsageError{"option " + quoted(longName(optopt)) + " takes no value"};
            throw UsageError{"unknown option " + quoted(shortName(optopt))};
        }
    }
    // By now getopt_long has moved the plain arguments behind the options, so everything from
    // optind on is an operand, including whatever followed a "--".
    for (int i = optind; i < count; ++i) given.operands.emplace_back(args[std::size_t(i)]);
    return given;
}

// Names must match exactly, case included: "JSON" is an unknown format.
ReportFormat formatNamed(std::string_view name) {
    if (name == "text") return ReportFormat::Text;
    if (name == "json") return ReportFormat::Json;
    if (name == "csv") return ReportFormat::Csv;
    if (name == "svg") return ReportFormat::Svg;
    if (name == "geojson") return ReportFormat::GeoJson;
    if (name == "kml") return ReportFormat::Kml;
    throw UsageError{"unknown format " + quoted(name) + " (text, json, csv, svg, geojson or kml)"};
}

// The request the options make, every value read; the dialogue's verdicts
// come afterwards.
struct Values {
    ReportRequest request;
    // One text per scenario, at the same index, so that a message can quote the yield as typed.
    // These are views into GivenOptions::yield, so the GivenOptions must outlive this object.
    std::vector<std::string_view> yieldTexts;
};

// The fallout options, read once ground zero is known.
void fallout(const FalloutOptionTexts& texts, const std::optional<GroundZero>& gz, ReportRequest& request) {
    // The reading holds either the request or an error line; the line becomes a UsageError, so it
    // gets the same prefix and pointer to --help as the other usage errors.
    auto read = readFalloutOptions(texts, gz);
    if (auto* line = std::get_if<std::string>(&read)) throw UsageError{*line};
    request.fallout = std::get<FalloutRequest>(std::move(read));
}

// The order of the checks decides which message a command line with several mistakes gets: stray
// arguments first, then the format, a missing yield, the numbers, and then the options that do not
// go together.
Values valuesOf(const GivenOptions& given) {
    if (!given.operands.empty()) throw UsageError{"unexpected argument " + quoted(given.operands.front())};
    Values values;
    ReportRequest& request = values.request;
    if (given.format) request.format = formatNamed(*given.format);
    if (!given.yield) throw UsageError{"no --yield given"};

    float windMph = kDefaultWindMph;
    // Applied to the parsed number, so an explicit 0 becomes the default wind here, before the
    // wind is judged.
    if (given.wind) windMph = windWithDefault(entryNumber("--wind", *given.wind));
    values.yieldTexts = splitAtCommas(*given.yield);
    for (const std::string_view text : values.yieldTexts) {
        request.scenarios.push_back({entryNumber("--yield", text), windMph});
    }

    const std::size_t yields = request.scenarios.size();
    const bool map = request.format == ReportFormat::GeoJson || request.format == ReportFormat::Kml;
    if (map && yields > 1)
        throw UsageError{"--format " + *given.format + " maps one yield, not " + std::to_string(yields)};
    if (map && !given.at) throw UsageError{"--format " + *given.format + " needs --at LAT,LON"};
    // Ground zero and bearing have a use outside the maps when --point-at needs them; otherwise
    // they are refused, not ignored.
    if (!map && !placesAPoint(given.fallout) && (given.at || given.bearing))
        throw UsageError{"--at and --bearing are for the maps (geojson, kml) or --point-at only"};
    if (!map && given.precision) throw UsageError{"--precision is for the maps (geojson, kml) only"};
    if (given.precision) request.mapDecimals = mapDecimals(*given.precision);
    // Without ground zero there are no coordinates left to read. The fallout options are still
    // read, and they are told that no ground zero exists.
    if (!given.at) {
        fallout(given.fallout, std::nullopt, request);
        return values;
    }

    const std::string_view at = *given.at;
    const std::size_t comma = at.find(',');
    // Exactly one comma is wanted: "30" and "30,-140,5" are both refused, while "30,-140" splits
    // into "30" and "-140".
    if (comma == std::string_view::npos || at.find(',', comma + 1) != std::string_view::npos)
        throw badValue("--at", at, "LAT,LON wanted");
    const std::string_view latText = at.substr(0, comma);
    const std::string_view lonText = at.substr(comma + 1);
    GroundZero& gz = request.groundZero;
    gz.latitudeDeg = decimalDegrees("--at", at, latText);
    gz.longitudeDeg = decimalDegrees("--at", at, lonText);
    checkRange("latitude", gz.latitudeDeg, -90, 90, "from -90 to 90", trimmed(latText));
    checkRange("longitude", gz.longitudeDeg, -180, 180, "from -180 to 180", trimmed(lonText));
    if (given.bearing) {
        gz.bearingDeg = decimalDegrees("--bearing", *given.bearing, *given.bearing);
        checkRange("bearing", gz.bearingDeg, 0, 360, "from 0 to 360", trimmed(*given.bearing));
    }
    // Comes after the bearing, because gz is handed over as it stands now and --point-at is placed
    // by the wind's direction as well as by ground zero.
    fallout(given.fallout, gz, request);
    return values;
}

template <std::size_t N>
std::vector<std::string> linesOf(const std::string_view (&lines)[N]) {
    std::vector<std::string> out;
    for (const std::string_view line : lines) out.push_back(trimmedRight(line));
    return out;
}

// Leaves ok at its default of false and starts from a new reading, so notices collected earlier
// are not carried into a refusal.
CommandLineReading refusedWith(std::vector<std::string> lines) {
    CommandLineReading reading;
    reading.errorLines = std::move(lines);
    return reading;
}

}  // namespace

std::string_view helpText() { return kHelp; }

CommandLineReading readCommandLine(int argc, const char* const argv[]) {
    try {
        const GivenOptions given = scanOptions(argc, argv);
        CommandLineReading reading;
        reading.ok = true;
        // Settled before valuesOf, so "--help" together with a stray argument or a bad yield still
        // shows the help. An error found during the scan comes first, though, and help wins over
        // version when both are given.
        if (given.help || given.version) {
            reading.command.action = given.help ? CommandLine::Action::Help : CommandLine::Action::Version;
            return reading;
        }
        const Values values = valuesOf(given);
        // The dialogue's verdicts, in its order: every yield, then the wind.
        bool warned = false;
        // The first yield that fails ends the reading. A warned yield is just remembered, because
        // a later one in the list may still be refused: with "500,0" the answer is the refusal of
        // 0 and no warning.
        for (std::size_t i = 0; i < values.request.scenarios.size(); ++i) {
            switch (judgeYield(values.request.scenarios[i].yieldKt)) {
            case YieldVerdict::NotPositive:
                throw UsageError{"the yield must be above 0 kilotons, not " +
                                 quoted(trimmed(values.yieldTexts[i]))};
            case YieldVerdict::Refused:
                return refusedWith(linesOf(kBeyondModelLines));
            case YieldVerdict::Warned:
                warned = true;
                break;
            case YieldVerdict::Accepted:
                break;
            }
        }
        // The scenarios share one windspeed, so judging the first covers the sweep.
        switch (judgeWind(values.request.scenarios.front().windMph)) {
        case WindVerdict::TooHigh:
            return refusedWith({trimmedRight(kWindTooHigh)});
        case WindVerdict::TooLow:
            return refusedWith(linesOf(kWindTooLowLines));
        case WindVerdict::Accepted:
            break;
        }
        reading.command.report = values.request;
        // One warning for the sweep: its text names no yield.
        if (warned) reading.command.notices.push_back(trimmedRight(kFusionWarning));
        return reading;
    } catch (const UsageError& error) {
        // Handles usage errors only; the dialogue's refusals return above without the program's
        // name or the pointer to --help.
        return refusedWith({"kestravo: " + error.what, std::string(kTryHelp)});
    }
}

}  // namespace kestravo
