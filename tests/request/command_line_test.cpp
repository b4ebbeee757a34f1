// Reading the command line: every option in its short and long forms, lists
// and ranges item by item, values read by the dialogue's entry rules and
// judged by its verdicts, and each refusal with the lines it leaves for
// standard error.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "request/Arguments.h"
#include "request/CommandLine.h"
#include "model/Scenario.h"

namespace kestravo {
namespace {

using testing::readArgs;

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += "[" + a + "]";
    return text;
}

std::vector<float> valuesOf(const ValueList& list) {
    std::vector<float> values;
    for (ListCursor c(list); !c.atEnd(); c.next()) values.push_back(c.value());
    return values;
}

// ---------------------------------------------------------------------------
// Accepted command lines
// ---------------------------------------------------------------------------

struct Accepted {
    std::vector<std::string> args;
    std::vector<float> yieldsKt;
    std::vector<float> windsMph = {15};  // none given: the default
    ReportFormat format = ReportFormat::Text;
    bool warned = false;  // some yield is above 200 kilotons (the warning comes with its figures)
    GroundZero groundZero{};
    int mapDecimals = kDefaultMapDecimals;
};

// clang-format off
const std::vector<Accepted> kAccepted = {
    // the yield: short and long forms, attached and separate values
    {{"-y", "20"}, {20}},
    {{"-y20"}, {20}},
    {{"--yield", "20"}, {20}},
    {{"--yield=20"}, {20}},
    {{"--yi=20"}, {20}},  // an unambiguous abbreviation
    // values by the entry rules
    {{"-y", "1e3"}, {1000}, {15}, ReportFormat::Text, true},
    {{"-y", "&H10"}, {16}},
    {{"-y", "&O17"}, {15}},
    {{"-y", " 1 5 "}, {15}},
    {{"-y", "2.5D1"}, {25}},
    {{"-y", "20!"}, {20}},
    {{"-y", ".001"}, {0.001f}},
    {{"-y", "1e-30"}, {1e-30f}},
    // a sweep: split at the commas first, each item read on its own
    {{"-y", "1,5"}, {1, 5}},
    {{"-y", "0.5, 2 ,&H10,1e3"}, {0.5f, 2, 16, 1000}, {15}, ReportFormat::Text, true},
    // the yield's verdicts on the single-precision value
    {{"-y", "200"}, {200}},
    {{"-y", "200.01"}, {200.01f}, {15}, ReportFormat::Text, true},
    {{"-y", "199999"}, {199999}, {15}, ReportFormat::Text, true},
    {{"-y", "300,400,500"}, {300, 400, 500}, {15}, ReportFormat::Text, true},
    // the windspeed
    {{"-y", "20", "-w", "30"}, {20}, {30}},
    {{"-y", "20", "-w30"}, {20}, {30}},
    {{"-y", "20", "--wind", "8"}, {20}, {8}},
    {{"-y", "20", "--wind=45"}, {20}, {45}},
    {{"-y", "20", "-w", "0"}, {20}, {15}},
    {{"-y", "20", "-w", "&H14"}, {20}, {20}},
    {{"-y", "1,2", "-w", "40"}, {1, 2}, {40}},
    // the formats
    {{"-y", "20", "-f", "text"}, {20}, {15}, ReportFormat::Text},
    {{"-y", "20", "-f", "json"}, {20}, {15}, ReportFormat::Json},
    {{"-y", "20", "-fcsv"}, {20}, {15}, ReportFormat::Csv},
    {{"-y", "20", "--format", "csv"}, {20}, {15}, ReportFormat::Csv},
    {{"-y", "20", "--format=svg"}, {20}, {15}, ReportFormat::Svg},
    {{"-y", "1,2,3", "-f", "json"}, {1, 2, 3}, {15}, ReportFormat::Json},
    {{"-y", "1,2,3", "-f", "csv"}, {1, 2, 3}, {15}, ReportFormat::Csv},
    // the map
    {{"-y", "20", "-f", "geojson", "--at", "51.5,-0.12"}, {20}, {15}, ReportFormat::GeoJson, false, {51.5, -0.12, 90}},
    {{"-y", "20", "-f", "geojson", "--at=-33.9, 151.2", "--bearing", "45"},
     {20}, {15}, ReportFormat::GeoJson, false, {-33.9, 151.2, 45}},
    {{"-y", "20", "-f", "geojson", "--at", "90,180", "--bearing=0"}, {20}, {15}, ReportFormat::GeoJson, false,
     {90, 180, 0}},
    {{"-y", "20", "-f", "geojson", "--at", "-90,-180", "--bearing", " 360 "}, {20}, {15}, ReportFormat::GeoJson, false,
     {-90, -180, 360}},
    {{"-y", "20", "-f", "geojson", "--at", "+1.25,2e1"}, {20}, {15}, ReportFormat::GeoJson, false, {1.25, 20, 90}},
    {{"-y", "20", "-f", "jsonl"}, {20}, {15}, ReportFormat::JsonLines},
    {{"-y", "20", "-f", "geojson", "--at", "1,2", "--precision", "3"}, {20}, {15}, ReportFormat::GeoJson, false,
     {1, 2, 90}, 3},
    {{"-y", "20", "-f", "geojson", "--at", "1,2", "--precision=0"}, {20}, {15}, ReportFormat::GeoJson, false,
     {1, 2, 90}, 0},
    {{"-y", "20", "-f", "kml", "--at", "-1,-2", "--bearing", "7", "--prec", " 15 "}, {20}, {15}, ReportFormat::Kml,
     false, {-1, -2, 7}, 15},
    {{"-y", "20", "-f", "html", "--at", "1,2", "--precision", "4"}, {20}, {15}, ReportFormat::Html, false,
     {1, 2, 90}, 4},
    // a drawing of several scenarios: one row each
    {{"-y", "1,10,100", "-f", "svg"}, {1, 10, 100}, {15}, ReportFormat::Svg},
    {{"-y", "1000", "-w", "8,15,45", "-f", "svg"}, {1000}, {8, 15, 45}, ReportFormat::Svg, true},
    // options in any order; a repeated list option adds to its list
    {{"-f", "json", "-w", "20", "-y", "5"}, {5}, {20}, ReportFormat::Json},
    {{"-y", "20", "-y", "30", "-w", "10", "-w", "0"}, {20, 30}, {10, 15}},
    {{"-y", "2,1", "-y", "1"}, {2, 1, 1}},
    // ranges, linear and geometric, STOP included when a step lands on it
    {{"-y", "8:12:1"}, {8, 9, 10, 11, 12}},
    {{"-y", "8:12.5:2"}, {8, 10, 12}},
    {{"-y", "5:1:-2"}, {5, 3, 1}},
    {{"-y", "3:3:1"}, {3}},
    {{"-y", "0.1:0.5:0.1"}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},  // the decimals, not the singles' sums
    {{"-y", "1:1000:x10"}, {1, 10, 100, 1000}, {15}, ReportFormat::Text, true},
    {{"-y", "1:999:x10"}, {1, 10, 100}},
    {{"-y", "100:1:X0.1"}, {100, 10, 1}},
    {{"-y", "&H10:20:2"}, {16, 18, 20}},  // each end by the entry rules
    {{"-y", "1,4:6:1,9"}, {1, 4, 5, 6, 9}},
    {{"-y", "20", "-w", "0:20:10"}, {20}, {15, 10, 20}},  // 0 is the default windspeed
    {{"-y", "20", "-w", "8:45:37"}, {20}, {8, 45}},
};
// clang-format on

TEST(CommandLine, ReadsEveryOptionListAndRange) {
    for (const Accepted& c : kAccepted) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        ASSERT_TRUE(reading.ok) << (reading.errorLines.empty() ? "" : reading.errorLines.front());
        EXPECT_TRUE(reading.errorLines.empty());
        const CommandLine& command = reading.command;
        EXPECT_EQ(command.action, CommandLine::Action::Report);
        const ReportRequest& request = command.report;
        EXPECT_EQ(valuesOf(request.yields), c.yieldsKt);
        EXPECT_EQ(request.winds.empty() ? std::vector<float>{request.defaults.scenario.windMph}
                                        : valuesOf(request.winds),
                  c.windsMph);
        EXPECT_EQ(request.gridSize(), c.yieldsKt.size() * c.windsMph.size());
        EXPECT_EQ(request.format, c.format);
        EXPECT_EQ(request.defaults.groundZero.latitudeDeg, c.groundZero.latitudeDeg);
        EXPECT_EQ(request.defaults.groundZero.longitudeDeg, c.groundZero.longitudeDeg);
        EXPECT_EQ(request.defaults.groundZero.bearingDeg, c.groundZero.bearingDeg);
        EXPECT_EQ(request.mapDecimals, c.mapDecimals);
        bool warned = false;
        for (const float y : c.yieldsKt) warned = warned || judgeYield(y) == YieldVerdict::Warned;
        EXPECT_EQ(warned, c.warned);
        EXPECT_FALSE(request.input);
    }
}

TEST(CommandLine, ReadsTheMapPageTilesAndTheBurstTime) {
    const std::string osm(kDefaultTilesUrl);
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> tiles;
        std::optional<UtcMilliseconds> burst;
    } cases[] = {
        {{"-f", "html"}, osm, std::nullopt},
        {{"-f", "html", "--tiles", "none"}, std::nullopt, std::nullopt},
        {{"-f", "html", "--tiles=https://{s}.example.org/{z}/{x}/{y}.png"},
         "https://{s}.example.org/{z}/{x}/{y}.png",
         std::nullopt},
        {{"-f", "kml", "--burst-time", "2027-01-04T06:30:00Z"}, osm, 1'799'044'200'000},
        {{"-f", "geojson", "--burst-time", "2027-01-04T07:30+01:00"}, osm, 1'799'044'200'000},
        {{"-f", "html", "--burst-time", "1970-01-01T00:00Z"}, osm, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"-y", "20", "--at", "1,2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(joined(args));
        const CommandLineReading reading = readArgs(args);
        ASSERT_TRUE(reading.ok) << (reading.errorLines.empty() ? "" : reading.errorLines.front());
        EXPECT_EQ(reading.command.report.mapPage.tilesUrl, c.tiles);
        EXPECT_EQ(reading.command.report.burstTime, c.burst);
    }
    // The page follows --units and --dose-unit.
    const CommandLineReading metric =
        readArgs({"-y", "20", "-f", "html", "--at", "1,2", "--units", "metric", "--dose-unit", "gy"});
    ASSERT_TRUE(metric.ok) << (metric.errorLines.empty() ? "" : metric.errorLines.front());
    EXPECT_EQ(metric.command.report.units,
              (catalogue::Units{catalogue::Units::System::Metric, catalogue::Units::Dose::Gray}));
}

TEST(CommandLine, RangesAreCountedNotSummed) {
    const struct {
        const char* range;
        std::uint64_t count;
        float last;
    } cases[] = {
        {"0.5:50000:0.5", 100000, 50000}, {"0.01:1999.99:0.01", 199999, 1999.99f},
        {"1:100000:x10", 6, 100000},      {"1:199999:x1.0001", 122067, 199983.4f},
        {"45:8:-0.01", 3701, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const CommandLineReading reading = readArgs({"-y", c.range});
        ASSERT_TRUE(reading.ok) << (reading.errorLines.empty() ? "" : reading.errorLines.front());
        const ValueList& yields = reading.command.report.yields;
        ASSERT_EQ(yields.items.size(), 1u);
        EXPECT_EQ(yields.size(), c.count);
        EXPECT_NEAR(yields.items[0].at(c.count - 1), c.last, c.last * 1e-6);
    }
}

// A range's items judged by their bands against every item judged in turn:
// the same first refusal, or none, however the items jump over a band.
TEST(CommandLine, RangesAreJudgedAsEveryItemWould) {
    const char* const ranges[] = {
        "0:45:5",  "0:40:8",    "40:0:-8",   "16:-8:-8", "0:16:8",    "-16:40:8",     "45:50:1",
        "7:9:0.5", "0.5:8:7.5", "8:0:-0.5",  "1:45:x2",  "45:1:x0.5", "60:1:x0.5",    "0:0:1",
        "-1:1:1",  "8:45:37",   "46:-46:-1", "0:9:9",    "100:0:-25", "1e-3:1e3:x10",
    };
    const auto nothingRefused = [](float v) { return v; };
    const auto oneBand = [](float) { return 0; };
    for (const bool yields : {false, true}) {
        for (const char* range : ranges) {
            SCOPED_TRACE(std::string(yields ? "yield " : "wind ") + range);
            ValueList all{nothingRefused, oneBand, {}};
            addListItems(all, range);
            ASSERT_EQ(all.items.size(), 1u);
            const ListItem& item = all.items[0];
            std::string expected;
            for (std::uint64_t i = 0; i < item.count && expected.empty(); ++i) {
                try {
                    (yields ? judgedYield : judgedWind)(item.at(i));
                } catch (const ValueRefusal& refusal) {
                    expected = item.count == 1 ? refusal.problem
                                               : "its item " + std::to_string(i + 1) + " (" +
                                                     shortestText(item.at(i)) + ") is " + refusal.problem;
                }
            }
            ValueList judged =
                yields ? ValueList{judgedYield, yieldBand, {}} : ValueList{judgedWind, windBand, {}};
            std::string got;
            try {
                addListItems(judged, range);
            } catch (const ListRefusal& refusal) {
                got = refusal.problem;
            }
            EXPECT_EQ(got, expected);
        }
    }
}

// A grid of more pairs than 2^64 is counted as the most there can be, never
// wrapped round to a small number a drawing would take.
TEST(CommandLine, AGridTooLargeToCountIsNotWrappedRound) {
    std::vector<std::string> args;
    for (int i = 0; i < 100; ++i) {
        args.insert(args.end(), {"-y", "1e-30:199999:x1.0000002", "-w", "8:45:0.000004"});
    }
    args.insert(args.end(), {"-f", "svg"});
    const CommandLineReading reading = readArgs(args);
    ASSERT_FALSE(reading.ok);
    EXPECT_EQ(reading.errorLines.front(),
              "kestravo: --format svg draws at most 100 scenarios, not 18446744073709551615");
}

TEST(CommandLine, InputOptions) {
    const struct {
        std::vector<std::string> args;
        std::string input;
        InputFormat format;
        bool keepGoing;
        ReportFormat output;
    } cases[] = {
        {{"--input", "a.csv"}, "a.csv", InputFormat::Detect, false, ReportFormat::Text},
        {{"-i", "-", "-f", "jsonl"}, "-", InputFormat::Detect, false, ReportFormat::JsonLines},
        {{"-i-", "--input-format", "csv", "--keep-going"}, "-", InputFormat::Csv, true, ReportFormat::Text},
        {{"--input=x", "--input-format=jsonl", "-f", "json"},
         "x",
         InputFormat::JsonLines,
         false,
         ReportFormat::Json},
        {{"-i", "x", "--input-format", "json"}, "x", InputFormat::Json, false, ReportFormat::Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        ASSERT_TRUE(reading.ok) << (reading.errorLines.empty() ? "" : reading.errorLines.front());
        const ReportRequest& request = reading.command.report;
        EXPECT_EQ(request.input, c.input);
        EXPECT_EQ(request.inputFormat, c.format);
        EXPECT_EQ(request.keepGoing, c.keepGoing);
        EXPECT_EQ(request.format, c.output);
        EXPECT_EQ(request.gridSize(), 0u);
    }
    EXPECT_TRUE(readArgs({"-q", "-y", "1"}).command.report.quiet);
    EXPECT_TRUE(readArgs({"-y", "1", "--quiet"}).command.report.quiet);
    EXPECT_FALSE(readArgs({"-y", "1"}).command.report.quiet);
}

TEST(CommandLine, PassedColumnsAreListedInOrderAndNeverAnInput) {
    const CommandLineReading reading = readArgs({"-i", "-", "--pass", "site,run", "--pass=note"});
    ASSERT_TRUE(reading.ok);
    EXPECT_EQ(reading.command.report.passed, (std::vector<std::string>{"site", "run", "note"}));
    const struct {
        std::vector<std::string> args;
        std::string line;
    } refused[] = {
        {{"-i", "-", "--pass", "site,,run"}, "kestravo: --pass 'site,,run': an empty column name"},
        {{"-i", "-", "--pass", ""}, "kestravo: --pass '': an empty column name"},
        {{"-i", "-", "--pass", "site,yield_kt"},
         "kestravo: --pass 'site,yield_kt': 'yield_kt' is an input of the scenario"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(joined(c.args));
        EXPECT_EQ(readArgs(c.args).errorLines, std::vector<std::string>{c.line});
    }
}

TEST(CommandLine, TheFirstOfHelpAndVersionWins) {
    const struct {
        std::vector<std::string> args;
        CommandLine::Action action;
    } cases[] = {
        {{"--help"}, CommandLine::Action::Help},
        {{"-h"}, CommandLine::Action::Help},
        {{"--he"}, CommandLine::Action::Help},
        {{"-y", "20 KT", "-h"}, CommandLine::Action::Help},
        {{"-h", "--version"}, CommandLine::Action::Help},
        {{"--help", "--bogus"}, CommandLine::Action::Help},
        {{"--help", "-y"}, CommandLine::Action::Help},
        {{"-hx"}, CommandLine::Action::Help},
        {{"--version"}, CommandLine::Action::Version},
        {{"--vers"}, CommandLine::Action::Version},
        {{"--version", "--help"}, CommandLine::Action::Version},
        {{"-y", "0", "--version", "extra"}, CommandLine::Action::Version},
        {{"--version", "-x"}, CommandLine::Action::Version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        ASSERT_TRUE(reading.ok);
        EXPECT_EQ(reading.command.action, c.action);
    }
    // An error met before them comes first.
    EXPECT_FALSE(readArgs({"--foo", "--help"}).ok);
    EXPECT_FALSE(readArgs({"-x", "--version"}).ok);
}

// ---------------------------------------------------------------------------
// Refused command lines
// ---------------------------------------------------------------------------

struct Refused {
    std::vector<std::string> args;
    std::string what;  // the "kestravo: ..." line
};

// clang-format off
const std::vector<Refused> kUsageErrors = {
    // unknown options, missing values, values where none belong
    {{"--foo"}, "unknown option '--foo'"},
    {{"--foo=3", "-y", "20"}, "unknown option '--foo'"},
    {{"-x"}, "unknown option '-x'"},
    {{"-y", "20", "-V"}, "unknown option '-V'"},
    {{"--yield"}, "option '--yield' needs a value"},
    {{"-y"}, "option '-y' needs a value"},
    {{"-y", "20", "--wind"}, "option '--wind' needs a value"},
    {{"-y", "20", "-w"}, "option '-w' needs a value"},
    {{"-y", "20", "-f"}, "option '-f' needs a value"},
    {{"-y", "20", "--format"}, "option '--format' needs a value"},
    {{"-y", "20", "-f", "geojson", "--at"}, "option '--at' needs a value"},
    {{"-y", "20", "--bearing"}, "option '--bearing' needs a value"},
    {{"-i"}, "option '-i' needs a value"},
    {{"--help=yes"}, "option '--help' takes no value"},
    {{"--version=2"}, "option '--version' takes no value"},
    {{"-i", "x", "--keep-going=1"}, "option '--keep-going' takes no value"},
    {{"-y", "1", "--quiet=no"}, "option '--quiet' takes no value"},
    // arguments that are no options
    {{"foo"}, "unexpected argument 'foo'"},
    {{"-y", "20", "KT"}, "unexpected argument 'KT'"},
    {{"-w", "20"}, "no --yield or --input given"},
    {{"-f", "json"}, "no --yield or --input given"},
    // the format
    {{"-y", "20", "-f", "xml"}, "unknown format 'xml' (text, json, jsonl, csv, svg, geojson, kml or html)"},
    {{"-y", "20", "--format=JSON"}, "unknown format 'JSON' (text, json, jsonl, csv, svg, geojson, kml or html)"},
    {{"-y", "20", "--format="}, "unknown format '' (text, json, jsonl, csv, svg, geojson, kml or html)"},
    // the input
    {{"-i", "a.csv", "-y", "20"}, "--input gives the yields and windspeeds: not with --yield or --wind"},
    {{"-w", "20", "-i", "a.csv"}, "--input gives the yields and windspeeds: not with --yield or --wind"},
    {{"--input="}, "--input '': an empty file name"},
    {{"-i", "a", "--input-format", "tsv"}, "unknown input format 'tsv' (csv, jsonl or json)"},
    {{"-y", "1", "--pass", "site"}, "--pass is for --input"},
    {{"-y", "1", "--input-format", "csv"}, "--input-format is for --input"},
    {{"-y", "1", "--keep-going"}, "--keep-going is for --input"},
    {{"-i", "a", "-f", "svg"}, "--format svg draws the scenarios of --yield and --wind, not --input"},
    {{"-i", "a", "-f", "kml", "--at", "0,0"}, "--format kml is for one scenario, not --input"},
    // the maps are of one scenario, a drawing of at most 100
    {{"-y", "1,2,3", "-f", "geojson", "--at", "0,0"}, "--format geojson is for one scenario, not 3"},
    {{"-y", "1", "-w", "10:12:1", "-f", "kml", "--at", "0,0"}, "--format kml is for one scenario, not 3"},
    {{"-y", "1:101:1", "-f", "svg"}, "--format svg draws at most 100 scenarios, not 101"},
    {{"-y", "1:11:1", "-w", "8:17:1", "-f", "svg"}, "--format svg draws at most 100 scenarios, not 110"},
    {{"-y", "1,2", "-f", "html", "--at", "0,0"}, "--format html is for one scenario, not 2"},
    {{"-i", "a", "-f", "html", "--at", "0,0"}, "--format html is for one scenario, not --input"},
    // the page's tiles, and the burst's time on the maps
    {{"-y", "1", "-f", "html"}, "--format html needs --at LAT,LON"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--tiles", "none"}, "--tiles is for the map page (html) only"},
    {{"-y", "1", "-f", "html", "--at", "0,0", "--tiles="}, "--tiles '': no URL (none for no tiles)"},
    {{"-y", "1", "-f", "svg", "--burst-time", "2027-01-04T00:00Z"},
     "--burst-time is for the maps (geojson, kml, html) only"},
    {{"-y", "1", "--burst-time", "2027-01-04T00:00Z"}, "--burst-time is for the maps (geojson, kml, html) only"},
    // the map's place and direction
    {{"-y", "1", "-f", "geojson"}, "--format geojson needs --at LAT,LON"},
    {{"-y", "1", "-f", "geojson", "--bearing", "10"}, "--format geojson needs --at LAT,LON"},
    {{"-y", "1", "-f", "kml", "--precision", "3"}, "--format kml needs --at LAT,LON"},
    {{"-y", "1", "--at", "0,0"}, "--at and --bearing are for the maps (geojson, kml, html), --point-at or --input only"},
    {{"-y", "1", "-f", "svg", "--bearing", "10"},
     "--at and --bearing are for the maps (geojson, kml, html), --point-at or --input only"},
    // the map's decimals
    {{"-y", "1", "-f", "json", "--precision", "2"}, "--precision is for the maps (geojson, kml, html) only"},
    {{"-y", "1", "-f", "svg", "--point-at", "1,1", "--at", "0,0", "--precision", "2"},
     "--precision is for the maps (geojson, kml, html) only"},
};

const std::string kYieldRange = "; the yield must be above 0 and below 200000 kilotons";
const std::string kWindRange = "; the windspeed must be 8 to 45 mph, or 0 for the default 15";

// One line: the option, the value as given, what is wrong and what is accepted.
const std::vector<Refused> kRefusals = {
    // the burst's time
    {{"-y", "1", "-f", "kml", "--at", "0,0", "--burst-time", "yesterday"},
     "--burst-time 'yesterday': not a date and time; an ISO 8601 time such as 2027-01-04T06:30:00Z or "
     "2027-01-04T07:30+01:00"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--burst-time=2027-02-30T00:00Z"},
     "--burst-time '2027-02-30T00:00Z': not a date and time; an ISO 8601 time such as 2027-01-04T06:30:00Z or "
     "2027-01-04T07:30+01:00"},
    // the map's decimals
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--precision", "16"},
     "--precision '16': out of range; the decimals must be from 0 to 15"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--precision", "-1"},
     "--precision '-1': out of range; the decimals must be from 0 to 15"},
    {{"-y", "1", "-f", "kml", "--at", "0,0", "--precision", "2.5"},
     "--precision '2.5': not a whole number; the decimals must be from 0 to 15"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--precision="},
     "--precision '': not a whole number; the decimals must be from 0 to 15"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--precision", "99999999999"},
     "--precision '99999999999': out of range; the decimals must be from 0 to 15"},
    // values the entry rules refuse
    {{"-y", "20 KT"}, "--yield '20 KT': not a number" + kYieldRange},
    {{"-y", "1,20 KT,3"}, "--yield '20 KT': not a number" + kYieldRange},
    {{"-y", "2 0x"}, "--yield '2 0x': not a number" + kYieldRange},
    {{"-y", "1e39"}, "--yield '1e39': not a number (Overflow)" + kYieldRange},
    {{"-y", "40000%"}, "--yield '40000%': not a number (Type mismatch)" + kYieldRange},
    {{"-y", "1e39%"}, "--yield '1e39%': not a number (Type mismatch)" + kYieldRange},
    {{"-y", "1e39abc"}, "--yield '1e39abc': not a number" + kYieldRange},
    {{"-y", "20", "-w", "1e39 x"}, "--wind '1e39 x': not a number" + kWindRange},
    {{"-y", "1e39#x"}, "--yield '1e39#x': not a number" + kYieldRange},
    {{"-y", "20", "-w", "5 MPH"}, "--wind '5 MPH': not a number" + kWindRange},
    // empty values, and control characters shown as escapes
    {{"--yield="}, "--yield '': empty value" + kYieldRange},
    {{"-y", "20,"}, "--yield '': empty value" + kYieldRange},
    {{"-y", " "}, "--yield ' ': empty value" + kYieldRange},
    {{"-y", "20", "-w", ""}, "--wind '': empty value" + kWindRange},
    {{"-y", "1\n2"}, "--yield '1\\n2': not a number" + kYieldRange},
    {{"-y", "1\x1b[2J"}, "--yield '1\\x1b[2J': not a number" + kYieldRange},
    {{"-y", "a\\b"}, "--yield 'a\\\\b': not a number" + kYieldRange},
    // C1 controls, as UTF-8 and as stray bytes, escaped as C0 ones are; other
    // characters and bytes as they are
    {{"-y", "\xc2\x9b" "2J"}, "--yield '\\xc2\\x9b2J': not a number" + kYieldRange},
    {{"-y", "1\x9b" "2J"}, "--yield '1\\x9b2J': not a number" + kYieldRange},
    {{"-y", "\x9d" "0;t\x9c\x80\x7f"}, "--yield '\\x9d0;t\\x9c\\x80\\x7f': not a number" + kYieldRange},
    {{"-y", "\xc2\x80\xc2\x9f\xc2\xa0\xc3\xa9\xe2\x82\xac"},
     "--yield '\\xc2\\x80\\xc2\\x9f\xc2\xa0\xc3\xa9\xe2\x82\xac': not a number" + kYieldRange},
    {{"-y", "\xe2\x82\x9b\xe2\x82"}, "--yield '\xe2\x82\x9b\xe2\\x82': not a number" + kYieldRange},
    {{"-y", "\xc0\x9b\xff"}, "--yield '\xc0\\x9b\xff': not a number" + kYieldRange},
    // the dialogue's verdicts on the single-precision value
    {{"-y", "0"}, "--yield '0': not above 0" + kYieldRange},
    {{"-y", "-5"}, "--yield '-5': not above 0" + kYieldRange},
    {{"-y", "20, 0 ,30"}, "--yield ' 0 ': not above 0" + kYieldRange},
    {{"-y", "1e-50"}, "--yield '1e-50': not above 0" + kYieldRange},
    {{"-y", "200000"}, "--yield '200000': too large" + kYieldRange},
    {{"-y", "199999.999"}, "--yield '199999.999': too large" + kYieldRange},  // 200000 once a single
    {{"-y", "20,300,250000"}, "--yield '250000': too large" + kYieldRange},  // every item before any output
    {{"-y", "20", "-w", "46"}, "--wind '46': too high" + kWindRange},
    {{"-y", "20", "-w", "45.01"}, "--wind '45.01': too high" + kWindRange},
    {{"-y", "20", "--wind=7.99"}, "--wind '7.99': too low" + kWindRange},
    {{"-y", "20", "-w", "-1"}, "--wind '-1': too low" + kWindRange},
    {{"-y", "20", "-w", "10,20", "-w", "50"}, "--wind '50': too high" + kWindRange},
    {{"-y", "200000", "-w", "5"}, "--yield '200000': too large" + kYieldRange},  // the yield first
    // ranges: their form, and every item judged
    {{"-y", "1:5"}, "--yield '1:5': a range is START:STOP:STEP or START:STOP:xFACTOR" + kYieldRange},
    {{"-y", "1:5:1:2"}, "--yield '1:5:1:2': a range is START:STOP:STEP or START:STOP:xFACTOR" + kYieldRange},
    {{"-y", "1:5:0"}, "--yield '1:5:0': the STEP of a range cannot be 0" + kYieldRange},
    {{"-y", "1:5:-1"}, "--yield '1:5:-1': the steps lead away from STOP" + kYieldRange},
    {{"-y", "1:5:x1"},
     "--yield '1:5:x1': a geometric range needs START and STOP above 0 and a FACTOR other than 1" + kYieldRange},
    {{"-y", "1:5:x"}, "--yield '1:5:x': empty value" + kYieldRange},
    {{"-y", "1::1"}, "--yield '1::1': empty value" + kYieldRange},
    {{"-y", "1:a:1"}, "--yield '1:a:1': not a number" + kYieldRange},
    {{"-y", "1:1e17:1e-3"}, "--yield '1:1e17:1e-3': more than 2^53 items" + kYieldRange},
    {{"-y", "0:10:5"}, "--yield '0:10:5': its item 1 (0) is not above 0" + kYieldRange},
    {{"-y", "1:1e6:x10"}, "--yield '1:1e6:x10': its item 7 (1000000) is too large" + kYieldRange},
    {{"-y", "150000:250000:10000"}, "--yield '150000:250000:10000': its item 6 (200000) is too large" + kYieldRange},
    {{"-y", "1", "-w", "0:45:5"}, "--wind '0:45:5': its item 2 (5) is too low" + kWindRange},
    {{"-y", "1", "-w", "16:-8:-8"}, "--wind '16:-8:-8': its item 4 (-8) is too low" + kWindRange},
    {{"-y", "0.5:300000:0.5"}, "--yield '0.5:300000:0.5': its item 400000 (200000) is too large" + kYieldRange},
    {{"-y", "-3e6:1:1"}, "--yield '-3e6:1:1': its item 1 (-3000000) is not above 0" + kYieldRange},
    // items that single precision cannot tell apart, however few or many
    {{"-y", "20", "-w", "8:45:1e-13"},
     "--wind '8:45:1e-13': the STEP is below single precision: items would repeat" + kWindRange},
    {{"-w", "7.99", "-y", "0.5:2:0.000000000000005", "-q"},
     "--yield '0.5:2:0.000000000000005': the STEP is below single precision: items would repeat" + kYieldRange},
    {{"-y", "100000:100000.01:0.005"},
     "--yield '100000:100000.01:0.005': the STEP is below single precision: items would repeat" + kYieldRange},
    {{"-y", "1:2:x1.0000001"},
     "--yield '1:2:x1.0000001': the FACTOR is too near 1 for single precision: items would repeat" + kYieldRange},
    {{"-y", "2:1:x0.99999995"},
     "--yield '2:1:x0.99999995': the FACTOR is too near 1 for single precision: items would repeat" + kYieldRange},
    {{"-y", "1e-44:1e-43:x1.01"},  // below the normal numbers the spacing is coarser
     "--yield '1e-44:1e-43:x1.01': the FACTOR is too near 1 for single precision: items would repeat" + kYieldRange},
    // a refused value after a long range is still reached
    {{"-y", "0.5:2:0.0000002", "-w", "7.99"}, "--wind '7.99': too low" + kWindRange},
    // the map
    {{"-y", "1", "-f", "geojson", "--at", "5"}, "--at '5': LAT,LON wanted; two numbers of degrees"},
    {{"-y", "1", "-f", "geojson", "--at", "1,2,3"}, "--at '1,2,3': LAT,LON wanted; two numbers of degrees"},
    {{"-y", "1", "-f", "geojson", "--at", "north,2"},
     "--at 'north,2': not a number; the latitude must be from -90 to 90 degrees"},
    {{"-y", "1", "-f", "geojson", "--at", "1,"}, "--at '1,': empty value; the longitude must be from -180 to 180 degrees"},
    {{"-y", "1", "-f", "geojson", "--at", "nan,2"},
     "--at 'nan,2': not a number; the latitude must be from -90 to 90 degrees"},
    {{"-y", "1", "-f", "geojson", "--at", "90.5,0"},
     "--at '90.5,0': out of range; the latitude must be from -90 to 90 degrees"},
    {{"-y", "1", "-f", "geojson", "--at", "0,-200"},
     "--at '0,-200': out of range; the longitude must be from -180 to 180 degrees"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--bearing=360.5"},
     "--bearing '360.5': out of range; the bearing must be from 0 to 360 degrees"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--bearing", "east"},
     "--bearing 'east': not a number; the bearing must be from 0 to 360 degrees"},
};
// clang-format on

TEST(CommandLine, UsageErrorsAreTheirLineAndThePointerToHelp) {
    for (const Refused& c : kUsageErrors) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        EXPECT_FALSE(reading.ok);
        EXPECT_EQ(
            reading.errorLines,
            (std::vector<std::string>{"kestravo: " + c.what, "Try 'kestravo --help' for more information."}));
    }
}

TEST(CommandLine, RefusedValuesAreOneLine) {
    for (const Refused& c : kRefusals) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        EXPECT_FALSE(reading.ok);
        EXPECT_EQ(reading.errorLines, std::vector<std::string>{"kestravo: " + c.what});
    }
}

TEST(CommandLine, ArgumentsAreLeftInTheirOrderAndEachReadingStartsAfresh) {
    std::vector<std::string> texts{"-y", "20", "stray", "-w", "30"};
    std::vector<const char*> argv{"kestravo"};
    for (const std::string& t : texts) argv.push_back(t.c_str());
    const std::vector<const char*> before = argv;
    argv.push_back(nullptr);
    EXPECT_FALSE(readCommandLine(int(argv.size()) - 1, argv.data()).ok);
    argv.pop_back();
    EXPECT_EQ(argv, before);
    // A reading after one that stopped half-way sees all of its own arguments.
    EXPECT_FALSE(readArgs({"-y", "20", "-x", "-w", "30"}).ok);
    const CommandLineReading again = readArgs({"-w", "30", "-y", "20"});
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(valuesOf(again.command.report.winds), std::vector<float>{30});
}

TEST(CommandLine, HelpNamesEveryOptionInLinesThatFitTheTerminal) {
    const std::string_view help = helpText();
    for (const char* option :
         {"-y, --yield", "-w, --wind", "-f, --format", "-i, --input", "--input-format", "--keep-going",
          "-q, --quiet", "--at LAT,LON", "--bearing DEG", "--precision N", "-h, --help", "--version",
          "START:STOP:STEP", "START:STOP:xFACTOR"}) {
        EXPECT_NE(help.find(option), std::string_view::npos) << option;
    }
    for (const char* format : {"text ", "json ", "jsonl ", "csv ", "svg ", "geojson ", "kml "}) {
        EXPECT_NE(help.find(std::string("\n  ") + format), std::string_view::npos) << format;
    }
    ASSERT_TRUE(help.ends_with('\n'));
    std::size_t from = 0;
    for (std::size_t end = help.find('\n'); end != std::string_view::npos; end = help.find('\n', from)) {
        EXPECT_LE(end - from, 79u) << help.substr(from, end - from);
        from = end + 1;
    }
}

}  // namespace
}  // namespace kestravo

namespace kestravo {
namespace {

// A windspeed in km/h means the same as --wind and as a record's
// windspeed_kmh: the decimal in double precision converted once, so that
// the metric reports' km/h (46.670976 for 29 mph) reads back to the very
// mph even where two mph singles share the nearest km/h single.
TEST(CommandLine, AWindspeedInKmhIsTheSameAsOptionAndAsColumn) {
    const char* const kmh[] = {"46.670976", "24.622964", "32.18688", "46.67098", "0"};
    std::string list;
    for (const char* w : kmh) list += std::string(list.empty() ? "" : ",") + w;
    const CommandLineReading reading =
        testing::readArgs({"-y", "20", "-w", list, "--units", "metric", "-f", "json"});
    ASSERT_TRUE(reading.ok) << reading.errorLines.front();
    ListCursor cursor(reading.command.report.winds);
    for (const char* w : kmh) {
        SCOPED_TRACE(w);
        ASSERT_FALSE(cursor.atEnd());
        const ScenarioField& field = *fieldWithKey("windspeed_kmh");
        ScenarioInputs record;
        field.readIn(w, {catalogue::Units::System::Metric, {}}, record);
        EXPECT_EQ(cursor.value(), record.scenario.windMph);
        cursor.next();
    }
    ListCursor again(reading.command.report.winds);
    EXPECT_EQ(again.value(), 29.0f);
    again.next();
    EXPECT_EQ(again.value(), float(24.622964 / 1.609344));
}

}  // namespace
}  // namespace kestravo
