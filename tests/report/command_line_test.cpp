// Reading the command line: every option in its short and long forms, values
// read by the dialogue's entry rules and judged by its verdicts, and each
// error with the lines it leaves for standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/CommandLine.h"
#include "model/Scenario.h"
#include "support/ConsoleTesting.h"

namespace kestravo {
namespace {

CommandLineReading readArgs(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"kestravo"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return readCommandLine(int(argv.size()) - 1, argv.data());
}

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += "[" + a + "]";
    return text;
}

// ---------------------------------------------------------------------------
// Accepted command lines
// ---------------------------------------------------------------------------

struct Accepted {
    std::vector<std::string> args;
    std::vector<float> yieldsKt;
    float windMph = 15;
    ReportFormat format = ReportFormat::Text;
    bool warned = false;  // the fusion warning goes to standard error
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
    {{"-y", "1e3"}, {1000}, 15, ReportFormat::Text, true},
    {{"-y", "&H10"}, {16}},
    {{"-y", "&O17"}, {15}},
    {{"-y", " 1 5 "}, {15}},
    {{"-y", "2.5D1"}, {25}},
    {{"-y", "20!"}, {20}},
    {{"-y", ".001"}, {0.001f}},
    {{"-y", "1e-30"}, {1e-30f}},
    // a sweep: split at the commas first, each item read on its own
    {{"-y", "1,5"}, {1, 5}},
    {{"-y", "0.5, 2 ,&H10,1e3"}, {0.5f, 2, 16, 1000}, 15, ReportFormat::Text, true},
    // the yield's verdicts on the single-precision value
    {{"-y", "200"}, {200}},
    {{"-y", "200.01"}, {200.01f}, 15, ReportFormat::Text, true},
    {{"-y", "199999"}, {199999}, 15, ReportFormat::Text, true},
    {{"-y", "300,400,500"}, {300, 400, 500}, 15, ReportFormat::Text, true},
    // the windspeed
    {{"-y", "20", "-w", "30"}, {20}, 30},
    {{"-y", "20", "-w30"}, {20}, 30},
    {{"-y", "20", "--wind", "8"}, {20}, 8},
    {{"-y", "20", "--wind=45"}, {20}, 45},
    {{"-y", "20", "-w", "0"}, {20}, 15},
    {{"-y", "20", "-w", ""}, {20}, 15},  // an empty answer is 0, which is 15
    {{"-y", "20", "-w", "&H14"}, {20}, 20},
    {{"-y", "1,2", "-w", "40"}, {1, 2}, 40},
    // the formats
    {{"-y", "20", "-f", "text"}, {20}, 15, ReportFormat::Text},
    {{"-y", "20", "-f", "json"}, {20}, 15, ReportFormat::Json},
    {{"-y", "20", "-fcsv"}, {20}, 15, ReportFormat::Csv},
    {{"-y", "20", "--format", "csv"}, {20}, 15, ReportFormat::Csv},
    {{"-y", "20", "--format=svg"}, {20}, 15, ReportFormat::Svg},
    {{"-y", "1,2,3", "-f", "json"}, {1, 2, 3}, 15, ReportFormat::Json},
    {{"-y", "1,2,3", "-f", "csv"}, {1, 2, 3}, 15, ReportFormat::Csv},
    // the map
    {{"-y", "20", "-f", "geojson", "--at", "51.5,-0.12"}, {20}, 15, ReportFormat::GeoJson, false, {51.5, -0.12, 90}},
    {{"-y", "20", "-f", "geojson", "--at=-33.9, 151.2", "--bearing", "45"},
     {20}, 15, ReportFormat::GeoJson, false, {-33.9, 151.2, 45}},
    {{"-y", "20", "-f", "geojson", "--at", "90,180", "--bearing=0"}, {20}, 15, ReportFormat::GeoJson, false,
     {90, 180, 0}},
    {{"-y", "20", "-f", "geojson", "--at", "-90,-180", "--bearing", " 360 "}, {20}, 15, ReportFormat::GeoJson, false,
     {-90, -180, 360}},
    {{"-y", "20", "-f", "geojson", "--at", "+1.25,2e1"}, {20}, 15, ReportFormat::GeoJson, false, {1.25, 20, 90}},
    {{"-y", "20", "-f", "geojson", "--at", "1,2", "--precision", "3"}, {20}, 15, ReportFormat::GeoJson, false,
     {1, 2, 90}, 3},
    {{"-y", "20", "-f", "geojson", "--at", "1,2", "--precision=0"}, {20}, 15, ReportFormat::GeoJson, false,
     {1, 2, 90}, 0},
    {{"-y", "20", "-f", "kml", "--at", "-1,-2", "--bearing", "7", "--precision", "4"}, {20}, 15, ReportFormat::Kml,
     false, {-1, -2, 7}, 4},
    {{"-y", "20", "-f", "geojson", "--at", "1,2", "--prec", " 15 "}, {20}, 15, ReportFormat::GeoJson, false,
     {1, 2, 90}, 15},
    // options in any order; a repeated option takes its last value
    {{"-f", "json", "-w", "20", "-y", "5"}, {5}, 20, ReportFormat::Json},
    {{"-y", "20", "-y", "30", "-w", "10", "-w", "0"}, {30}, 15},
    {{"-y", "2e5", "-y", "20"}, {20}},
};
// clang-format on

TEST(CommandLine, ReadsEveryOptionAndValue) {
    for (const Accepted& c : kAccepted) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        ASSERT_TRUE(reading.ok) << (reading.errorLines.empty() ? "" : reading.errorLines.front());
        EXPECT_TRUE(reading.errorLines.empty());
        const CommandLine& command = reading.command;
        EXPECT_EQ(command.action, CommandLine::Action::Report);
        const ReportRequest& request = command.report;
        ASSERT_EQ(request.scenarios.size(), c.yieldsKt.size());
        for (std::size_t i = 0; i < c.yieldsKt.size(); ++i) {
            EXPECT_EQ(request.scenarios[i].yieldKt, c.yieldsKt[i]) << "yield " << i;
            EXPECT_EQ(request.scenarios[i].windMph, c.windMph) << "yield " << i;
        }
        EXPECT_EQ(request.format, c.format);
        EXPECT_EQ(request.groundZero.latitudeDeg, c.groundZero.latitudeDeg);
        EXPECT_EQ(request.groundZero.longitudeDeg, c.groundZero.longitudeDeg);
        EXPECT_EQ(request.groundZero.bearingDeg, c.groundZero.bearingDeg);
        EXPECT_EQ(request.mapDecimals, c.mapDecimals);
        if (c.warned) {
            // Once for the whole sweep, the dialogue's text without its padding.
            EXPECT_EQ(command.notices,
                      std::vector<std::string>{
                          "WEAPON MUST HAVE A FUSION COMPONENT FALLOUT WILL BE SEVERELY OVERESTIMATED"});
        } else {
            EXPECT_TRUE(command.notices.empty());
        }
    }
}

TEST(CommandLine, HelpAndVersionWinOverEverythingButASyntaxError) {
    const struct {
        std::vector<std::string> args;
        CommandLine::Action action;
    } cases[] = {
        {{"--help"}, CommandLine::Action::Help},
        {{"-h"}, CommandLine::Action::Help},
        {{"--he"}, CommandLine::Action::Help},
        {{"-y", "20 KT", "-h"}, CommandLine::Action::Help},
        {{"-h", "--version"}, CommandLine::Action::Help},
        {{"--version"}, CommandLine::Action::Version},
        {{"--vers"}, CommandLine::Action::Version},
        {{"-y", "0", "--version", "extra"}, CommandLine::Action::Version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        ASSERT_TRUE(reading.ok);
        EXPECT_EQ(reading.command.action, c.action);
    }
    const CommandLineReading late = readArgs({"--foo", "--help"});
    EXPECT_FALSE(late.ok);
}

// ---------------------------------------------------------------------------
// Refused command lines
// ---------------------------------------------------------------------------

struct Refused {
    std::vector<std::string> args;
    std::string what;  // the "kestravo: ..." line; the Try line follows it
};

// clang-format off
const std::vector<Refused> kUsageErrors = {
    // unknown options, missing values, values where none belong
    {{"--foo"}, "unknown option '--foo'"},
    {{"--foo=3", "-y", "20"}, "unknown option '--foo'"},
    {{"-x"}, "unknown option '-x'"},
    {{"-hx"}, "unknown option '-x'"},
    {{"-y", "20", "-V"}, "unknown option '-V'"},
    {{"--yield"}, "option '--yield' needs a value"},
    {{"-y"}, "option '-y' needs a value"},
    {{"-y", "20", "--wind"}, "option '--wind' needs a value"},
    {{"-y", "20", "-w"}, "option '-w' needs a value"},
    {{"-y", "20", "-f"}, "option '-f' needs a value"},
    {{"-y", "20", "--format"}, "option '--format' needs a value"},
    {{"-y", "20", "-f", "geojson", "--at"}, "option '--at' needs a value"},
    {{"-y", "20", "--bearing"}, "option '--bearing' needs a value"},
    {{"--help=yes"}, "option '--help' takes no value"},
    {{"--version=2"}, "option '--version' takes no value"},
    // arguments that are no options
    {{"foo"}, "unexpected argument 'foo'"},
    {{"-y", "20", "KT"}, "unexpected argument 'KT'"},
    {{"-w", "20"}, "no --yield given"},
    {{"-f", "json"}, "no --yield given"},
    // the format
    {{"-y", "20", "-f", "xml"}, "unknown format 'xml' (text, json, csv, svg, geojson or kml)"},
    {{"-y", "20", "--format=JSON"}, "unknown format 'JSON' (text, json, csv, svg, geojson or kml)"},
    {{"-y", "20", "--format="}, "unknown format '' (text, json, csv, svg, geojson or kml)"},
    // values the entry rules refuse, named with their option and text
    {{"-y", "20 KT"}, "bad --yield value '20 KT': not a number"},
    {{"-y", "1,20 KT,3"}, "bad --yield value '20 KT': not a number"},
    {{"-y", "2 0x"}, "bad --yield value '2 0x': not a number"},
    {{"-y", "1e39"}, "bad --yield value '1e39': Overflow"},
    {{"-y", "40000%"}, "bad --yield value '40000%': Type mismatch"},
    {{"-y", "1e39%"}, "bad --yield value '1e39%': Type mismatch"},
    {{"-y", "1e39abc"}, "bad --yield value '1e39abc': not a number"},
    {{"-y", "20", "-w", "1e39 x"}, "bad --wind value '1e39 x': not a number"},
    {{"-y", "1e39#x"}, "bad --yield value '1e39#x': not a number"},
    {{"-y", "20", "-w", "5 MPH"}, "bad --wind value '5 MPH': not a number"},
    {{"-y", "20", "-w", "10,20"}, "bad --wind value '10,20': not a number"},
    // a yield of 0 or below
    {{"-y", "0"}, "the yield must be above 0 kilotons, not '0'"},
    {{"-y", "-5"}, "the yield must be above 0 kilotons, not '-5'"},
    {{"--yield="}, "the yield must be above 0 kilotons, not ''"},
    {{"-y", "20, 0 ,30"}, "the yield must be above 0 kilotons, not '0'"},
    {{"-y", "20,"}, "the yield must be above 0 kilotons, not ''"},
    {{"-y", "1e-50"}, "the yield must be above 0 kilotons, not '1e-50'"},
    // formats for one yield
    {{"-y", "1,2,3", "-f", "geojson", "--at", "0,0"}, "--format geojson maps one yield, not 3"},
    {{"-y", "1,2", "-f", "kml", "--at", "0,0"}, "--format kml maps one yield, not 2"},
    // the map's place and direction
    {{"-y", "1", "-f", "geojson"}, "--format geojson needs --at LAT,LON"},
    {{"-y", "1", "-f", "kml", "--precision", "3"}, "--format kml needs --at LAT,LON"},
    {{"-y", "1", "-f", "geojson", "--bearing", "10"}, "--format geojson needs --at LAT,LON"},
    {{"-y", "1", "--at", "0,0"}, "--at and --bearing are for the maps (geojson, kml) or --point-at only"},
    {{"-y", "1", "-f", "svg", "--bearing", "10"}, "--at and --bearing are for the maps (geojson, kml) or --point-at only"},
    {{"-y", "1", "-f", "json", "--precision", "2"}, "--precision is for the maps (geojson, kml) only"},
    {{"-y", "1", "-f", "svg", "--point-at", "1,1", "--at", "0,0", "--precision", "2"},
     "--precision is for the maps (geojson, kml) only"},
    {{"-y", "1", "-f", "geojson", "--at", "5"}, "bad --at value '5': LAT,LON wanted"},
    {{"-y", "1", "-f", "geojson", "--at", "1,2,3"}, "bad --at value '1,2,3': LAT,LON wanted"},
    {{"-y", "1", "-f", "geojson", "--at", "north,2"}, "bad --at value 'north,2': not a number"},
    {{"-y", "1", "-f", "geojson", "--at", "1,"}, "bad --at value '1,': not a number"},
    {{"-y", "1", "-f", "geojson", "--at", "nan,2"}, "bad --at value 'nan,2': not a number"},
    {{"-y", "1", "-f", "geojson", "--at", "90.5,0"}, "the latitude must be from -90 to 90 degrees, not '90.5'"},
    {{"-y", "1", "-f", "geojson", "--at", "-91, 0"}, "the latitude must be from -90 to 90 degrees, not '-91'"},
    {{"-y", "1", "-f", "geojson", "--at", "0,180.01"},
     "the longitude must be from -180 to 180 degrees, not '180.01'"},
    {{"-y", "1", "-f", "geojson", "--at", "0,-200"}, "the longitude must be from -180 to 180 degrees, not '-200'"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--bearing", "-1"},
     "the bearing must be from 0 to 360 degrees, not '-1'"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--bearing=360.5"},
     "the bearing must be from 0 to 360 degrees, not '360.5'"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--bearing", "east"}, "bad --bearing value 'east': not a number"},
    // the map's decimals
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--precision", "16"},
     "bad --precision value '16': a whole number from 0 to 15 wanted"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--precision", "-1"},
     "bad --precision value '-1': a whole number from 0 to 15 wanted"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--precision", "2.5"},
     "bad --precision value '2.5': a whole number from 0 to 15 wanted"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--precision="},
     "bad --precision value '': a whole number from 0 to 15 wanted"},
    {{"-y", "1", "-f", "geojson", "--at", "0,0", "--precision", "99999999999"},
     "bad --precision value '99999999999': a whole number from 0 to 15 wanted"},
};
// clang-format on

TEST(CommandLine, UsageErrorsAreOneLineAndThePointerToHelp) {
    for (const Refused& c : kUsageErrors) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        EXPECT_FALSE(reading.ok);
        EXPECT_EQ(
            reading.errorLines,
            (std::vector<std::string>{"kestravo: " + c.what, "Try 'kestravo --help' for more information."}));
    }
}

std::vector<std::string> withoutPadding(std::initializer_list<std::string_view> lines) {
    std::vector<std::string> out;
    for (std::string_view line : lines) out.push_back(testing::trimRight(std::string(line)));
    return out;
}

TEST(CommandLine, ValuesTheDialogueRefusesGetItsOwnLines) {
    const std::vector<std::string> beyond =
        withoutPadding({kBeyondModelLines[0], kBeyondModelLines[1], kBeyondModelLines[2]});
    const std::vector<std::string> tooHigh = withoutPadding({kWindTooHigh});
    const std::vector<std::string> tooLow =
        withoutPadding({kWindTooLowLines[0], kWindTooLowLines[1], kWindTooLowLines[2], kWindTooLowLines[3]});
    ASSERT_EQ(beyond.front(), "   A SINGLE YIELD OF THIS MAGNITUDE WOULD CHANGE CLIMATE FOR GENERATIONS");
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> lines;
    } cases[] = {
        {{"-y", "200000"}, beyond},
        {{"-y", "2e5"}, beyond},
        {{"-y", "199999.999"}, beyond},  // 200000 once stored in single precision
        {{"-y", "1e30", "-f", "json"}, beyond},
        {{"-y", "20,300,250000"}, beyond},  // a sweep is refused as a whole
        {{"-y", "20", "-w", "46"}, tooHigh},
        {{"-y", "20", "-w", "45.01"}, tooHigh},
        {{"-y", "20", "--wind=7.99"}, tooLow},
        {{"-y", "20", "-w", "-1"}, tooLow},
        {{"-y", "300", "-w", "5"}, tooLow},     // no fusion warning when nothing is reported
        {{"-y", "200000", "-w", "5"}, beyond},  // the yield is judged first, as in the dialogue
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        EXPECT_FALSE(reading.ok);
        EXPECT_EQ(reading.errorLines, c.lines);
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
    EXPECT_EQ(again.command.report.scenarios.front().windMph, 30);
}

TEST(CommandLine, HelpNamesEveryOptionInLinesThatFitTheTerminal) {
    const std::string_view help = helpText();
    for (const char* option : {"-y, --yield", "-w, --wind", "-f, --format", "--at LAT,LON", "--bearing DEG",
                               "--precision N", "-h, --help", "--version"}) {
        EXPECT_NE(help.find(option), std::string_view::npos) << option;
    }
    for (const char* format : {"text ", "json ", "csv ", "svg ", "geojson ", "kml "}) {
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
