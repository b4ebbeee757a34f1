// The fallout options on the command line: the values they give the
// request, and every refusal, one line naming the option, the value and what
// is accepted, before anything is written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "request/CommandLine.h"

namespace kestravo {
namespace {

// Runs the real parser as a program start would. The `-y 20` goes in front of the case's own
// arguments, so whatever a case puts last stays last: `{"--time"}` becomes `kestravo -y 20
// --time`, with nothing after the option to serve as its value.
CommandLineReading readArgs(std::vector<std::string> args) {
    // Must come before the pointers are collected: inserting moves the strings and may reallocate
    // the vector, which would leave earlier `c_str()` pointers dangling. `args` is a by-value
    // copy, so the caller's list is unchanged.
    args.insert(args.begin(), {"-y", "20"});
    std::vector<const char*> argv{"kestravo"};
    // The pointers borrow from `args`, which lives until the function returns and so outlasts the
    // call to the parser.
    for (const std::string& a : args) argv.push_back(a.c_str());
    // Follows the C convention for `main`, where `argv[argc]` is null. The null is an element of
    // the vector but not an argument, hence the `- 1` in the count below.
    argv.push_back(nullptr);
    return readCommandLine(int(argv.size()) - 1, argv.data());
}

// Labels a case in failure messages. The brackets keep blanks and empty arguments visible:
// `{"--time", ""}` gives `[--time][]`.
std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += "[" + a + "]";
    return text;
}

// Three passes: no fallout option at all, nearly all of them in one command line, then a table of
// single options at the edges of their ranges.
TEST(FalloutOptions, ValuesGoToTheRequest) {
    const CommandLineReading none = readArgs({"-f", "json"});
    ASSERT_TRUE(none.ok);
    // A reference into `none`, which therefore has to stay a named variable for as long as `plain`
    // is used.
    const FalloutRequest& plain = none.command.report.defaults.fallout;
    EXPECT_FALSE(plain.given);
    // The two fractions are factors, so their default is 1, which leaves a product unchanged; the
    // other values are simply absent.
    EXPECT_EQ(plain.fissionFraction, 1);
    EXPECT_EQ(plain.terrainFactor, 1);
    EXPECT_FALSE(plain.timeHours || plain.stay || plain.doseLimitR || plain.shelter || plain.point);

    // Mixes the accepted spellings: value as the next argument or after `=`, blanks around the
    // numbers of a pair, a fraction without its leading zero, and a negative second number.
    const CommandLineReading all =
        readArgs({"--time", "0.5", "--stay= 2 , 14 ", "--dose-limit", "25", "--fission", ".5",
                  "--terrain=0.7", "--shelter", "basement", "--point", "30,-1.5"});
    // The streamed message is evaluated only when the assertion fails, so `front()` is not called
    // on the empty list of a successful reading.
    ASSERT_TRUE(all.ok) << all.errorLines.front();
    const FalloutRequest& r = all.command.report.defaults.fallout;
    EXPECT_TRUE(r.given);
    EXPECT_EQ(r.timeHours, 0.5);
    // `stay`, `shelter` and `point` are dereferenced below, so each is asserted first; going on
    // with an empty one would be undefined behaviour.
    ASSERT_TRUE(r.stay);
    EXPECT_EQ(r.stay->startHours, 2);
    EXPECT_EQ(r.stay->endHours, 14);
    EXPECT_EQ(r.doseLimitR, 25);
    EXPECT_EQ(r.fissionFraction, 0.5);
    EXPECT_EQ(r.terrainFactor, 0.7);
    // The product of the two fractions, 0.5 * 0.7 = 0.35. It is computed, so it is compared with a
    // tolerance of a few units in the last place, unlike the parsed values above.
    EXPECT_DOUBLE_EQ(r.rateFactor(), 0.35);
    ASSERT_TRUE(r.shelter);
    EXPECT_EQ(r.shelterName, "basement");
    EXPECT_EQ(r.shelter->low, 0.05);
    EXPECT_EQ(r.shelter->high, 0.1);
    ASSERT_TRUE(r.point);
    EXPECT_EQ(r.point->plume.downwindMiles, 30);
    EXPECT_EQ(r.point->plume.crosswindMiles, -1.5);
    // `--point` gives plume coordinates alone; the position on the map is filled in by
    // `--point-at`.
    EXPECT_FALSE(r.point->at);

    struct Case {
        std::vector<std::string> args;
        // Looks only at the fields its case is about. Several of these dereference an optional
        // unchecked, so they must run after the reading has been found ok.
        std::function<bool(const FalloutRequest&)> holds;
    };
    // Mostly the limits that are still accepted, the counterparts of the near misses in
    // `kRefused`: a stay ending at 0.5 or 5000 hours, a time of 5000, a protection factor of 1.
    // `--fission 1` equals the default, so there it is `given` that shows the option was noticed.
    const Case cases[] = {
        {{"--stay", "0,inf"},
         [](const FalloutRequest& q) { return q.stay->startHours == 0 && std::isinf(q.stay->endHours); }},
        {{"--stay", "4999,5000"}, [](const FalloutRequest& q) { return q.stay->endHours == 5000; }},
        {{"--stay", "0,0.5"}, [](const FalloutRequest& q) { return q.stay->endHours == 0.5; }},
        {{"--time", "5000"}, [](const FalloutRequest& q) { return q.timeHours == 5000; }},
        {{"--shelter", "40"},
         [](const FalloutRequest& q) {
             // A number is a protection factor, and its reciprocal is the fraction let through: 1
             // / 40 = 0.025. Low and high coincide, whereas a named shelter may span a range, such
             // as 0.5 to 0.7 for `vehicle`.
             return q.shelter->low == 0.025 && q.shelter->high == 0.025 && q.shelterName == "PF 40";
         }},
        {{"--shelter", "1"}, [](const FalloutRequest& q) { return q.shelter->low == 1; }},
        {{"--shelter", "vehicle"},
         [](const FalloutRequest& q) { return q.shelter->low == 0.5 && q.shelter->high == 0.7; }},
        {{"--fission", "1"}, [](const FalloutRequest& q) { return q.given && q.fissionFraction == 1; }},
        {{"--point", "12"},
         [](const FalloutRequest& q) {
             // With CROSS left out the point lies on the axis, at crosswind 0.
             return q.point->plume.downwindMiles == 12 && q.point->plume.crosswindMiles == 0;
         }},
        {{"--point", "-0.5,2"}, [](const FalloutRequest& q) { return q.point->plume.downwindMiles == -0.5; }},
        {{"--stay-for", "8", "--dose-limit", "10"},
         [](const FalloutRequest& q) { return q.stayForHours == 8 && q.doseLimitR == 10; }},
        {{"--rate-below", "0.25"},
         [](const FalloutRequest& q) { return q.given && q.rateBelowRPerHr == 0.25; }},
        {{"--time", "1", "--time", "2"},
         [](const FalloutRequest& q) { return q.timeHours == 2; }},  // the last one counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        // A failure here ends the whole test, so later cases do not run; a failed `holds` below
        // lets the loop go on.
        ASSERT_TRUE(reading.ok) << reading.errorLines.front();
        EXPECT_TRUE(c.holds(reading.command.report.defaults.fallout));
    }
}

// --units metric and --dose-unit gy read --point in km, --dose-limit in Gy
// and --rate-below in Gy/h, each converted once into miles, rad and R/hr.
TEST(FalloutOptions, ValuesInTheUnitsAskedForAreConvertedOnce) {
    const struct {
        std::vector<std::string> units;
        // Expected results in miles, miles, rad and R/hr. Input is the same in each row: 16.09344
        // km / 1.609344 = 10 miles, 50 Gy * 100 = 5000 rad, 2 Gy/h * 100 = 200 R/hr. The rows with
        // one unit option show that length and dose units do not affect each other.
        double down, cross, limit, below;
    } cases[] = {
        {{}, 16.09344, -1.609344, 50, 2},
        {{"--units", "metric"}, 10, -1, 50, 2},
        {{"--dose-unit", "gy"}, 16.09344, -1.609344, 5000, 200},
        {{"--units", "metric", "--dose-unit", "gy"}, 10, -1, 5000, 200},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"-f",           "json", "--point",      "16.09344,-1.609344",
                                      "--dose-limit", "50",   "--rate-below", "2"};
        // The unit options come after the values they apply to, so a value cannot be converted for
        // good at the moment it is read; the units must be known first.
        args.insert(args.end(), c.units.begin(), c.units.end());
        SCOPED_TRACE(joined(args));
        const CommandLineReading reading = readArgs(args);
        ASSERT_TRUE(reading.ok) << reading.errorLines.front();
        const FalloutRequest& r = reading.command.report.defaults.fallout;
        // The tolerances absorb rounding only. A second conversion would be far outside them: 10
        // miles would turn into about 6.2, and 5000 rad into 500000.
        EXPECT_NEAR(r.point->plume.downwindMiles, c.down, 1e-12);
        EXPECT_NEAR(r.point->plume.crosswindMiles, c.cross, 1e-12);
        EXPECT_NEAR(*r.doseLimitR, c.limit, 1e-9);
        EXPECT_NEAR(*r.rateBelowRPerHr, c.below, 1e-9);
    }
}

TEST(FalloutOptions, APointOnTheMapIsPlacedAroundGroundZero) {
    // 1 degree of latitude north of a ground zero on the equator, the wind
    // to the east: 68.7 miles (110.574 km on WGS84) to the left of the axis.
    const CommandLineReading reading = readArgs({"-f", "json", "--at", "0,10", "--point-at", "1,10"});
    ASSERT_TRUE(reading.ok) << reading.errorLines.front();
    const FalloutRequest& r = reading.command.report.defaults.fallout;
    // Both levels are checked, since the lines below dereference the point and then its map
    // position.
    ASSERT_TRUE(r.point && r.point->at);
    // The coordinates are kept as typed, beside the plume position worked out from them.
    EXPECT_EQ(r.point->at->lat, 1);
    EXPECT_EQ(r.point->at->lon, 10);
    EXPECT_NEAR(r.point->plume.downwindMiles, 0, 1e-9);
    // Negative crosswind is left of the axis when looking downwind: facing east, north is on the
    // left.
    EXPECT_NEAR(r.point->plume.crosswindMiles, -68.70774, 1e-5);
    // With the wind to the north it lies on the axis; the map's --bearing
    // counts for every format.
    const CommandLineReading north =
        readArgs({"-f", "svg", "--at", "0,10", "--bearing", "0", "--point-at", "1,10"});
    ASSERT_TRUE(north.ok);
    // Turning the wind from east to north moves the same distance from crosswind to downwind, now
    // positive because the point lies ahead.
    EXPECT_NEAR(north.command.report.defaults.fallout.point->plume.downwindMiles, 68.70774, 1e-5);
    EXPECT_NEAR(north.command.report.defaults.fallout.point->plume.crosswindMiles, 0, 1e-9);
}

// clang-format off
const struct {
    // Many rows sit just outside a limit, such as 0.49 hours against 0.5. Others break one rule
    // while keeping the rest: `0,0.4` is in order but ends too early, and `inf,inf` uses `inf` as
    // START, where it is not accepted.
    std::vector<std::string> args;
    // The expected message without its `kestravo: ` prefix, which the test adds. The value is
    // quoted as it was typed, even when empty, and the unit named follows the unit options:
    // `--units metric` alone still asks for a dose in rad.
    std::string line;
} kRefused[] = {
    {{"--time", "0.49"}, "--time '0.49': hours after the burst from 0.5 to 5000 wanted"},
    {{"--time", "5000.1"}, "--time '5000.1': hours after the burst from 0.5 to 5000 wanted"},
    {{"--time", "inf"}, "--time 'inf': hours after the burst from 0.5 to 5000 wanted"},
    {{"--time", "noon"}, "--time 'noon': hours after the burst from 0.5 to 5000 wanted"},
    {{"--time="}, "--time '': hours after the burst from 0.5 to 5000 wanted"},
    {{"--stay", "2"}, "--stay '2': START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf"},
    {{"--stay", "5,2"}, "--stay '5,2': START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf"},
    {{"--stay", "2,2"}, "--stay '2,2': START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf"},
    {{"--stay", "-1,2"}, "--stay '-1,2': START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf"},
    {{"--stay", "0,0.4"}, "--stay '0,0.4': START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf"},
    {{"--stay", "1,6000"}, "--stay '1,6000': START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf"},
    {{"--stay", "inf,inf"}, "--stay 'inf,inf': START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf"},
    {{"--stay", "5001,inf"}, "--stay '5001,inf': START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf"},
    {{"--stay", "1,2,3"}, "--stay '1,2,3': START,END hours wanted, 0 <= START < END, START up to 5000, END from 0.5 to 5000 or inf"},
    {{"--dose-limit", "0"}, "--dose-limit '0': a dose in rad above 0 wanted"},
    {{"--dose-limit", "-3"}, "--dose-limit '-3': a dose in rad above 0 wanted"},
    {{"--dose-limit", "10 rad"}, "--dose-limit '10 rad': a dose in rad above 0 wanted"},
    {{"--fission", "0"}, "--fission '0': a fraction above 0 and at most 1 wanted"},
    {{"--fission", "50%"}, "--fission '50%': a fraction above 0 and at most 1 wanted"},
    {{"--fission", "1.01"}, "--fission '1.01': a fraction above 0 and at most 1 wanted"},
    {{"--terrain", "-0.7"}, "--terrain '-0.7': a fraction above 0 and at most 1 wanted"},
    {{"--terrain", "nan"}, "--terrain 'nan': a fraction above 0 and at most 1 wanted"},
    {{"--shelter", "0.5"}, "--shelter '0.5': a protection factor of 1 or more, or one of underground-3ft, frame-house, basement, apartment-upper, apartment-lower, blockhouse-9in, blockhouse-12in, blockhouse-24in, shelter-2ft-earth, shelter-3ft-earth, vehicle wanted"},
    {{"--shelter", "cellar"}, "--shelter 'cellar': a protection factor of 1 or more, or one of underground-3ft, frame-house, basement, apartment-upper, apartment-lower, blockhouse-9in, blockhouse-12in, blockhouse-24in, shelter-2ft-earth, shelter-3ft-earth, vehicle wanted"},
    {{"--point", "1,2,3"}, "--point '1,2,3': DOWN[,CROSS] miles wanted, any numbers"},
    {{"--point", "far"}, "--point 'far': DOWN[,CROSS] miles wanted, any numbers"},
    {{"--point", "3,"}, "--point '3,': DOWN[,CROSS] miles wanted, any numbers"},
    {{"--at", "0,0", "--point-at", "91,0"}, "--point-at '91,0': LAT,LON wanted, latitude from -90 to 90, longitude from -180 to 180"},
    {{"--at", "0,0", "--point-at", "0,-181"}, "--point-at '0,-181': LAT,LON wanted, latitude from -90 to 90, longitude from -180 to 180"},
    {{"--at", "0,0", "--point-at", "5"}, "--point-at '5': LAT,LON wanted, latitude from -90 to 90, longitude from -180 to 180"},
    {{"--point-at", "1,1"}, "--point-at needs ground zero: --at LAT,LON"},
    {{"--point-at", "1,1", "--bearing", "10"}, "--point-at needs ground zero: --at LAT,LON"},
    {{"--point", "1", "--at", "0,0", "--point-at", "1,1"}, "--point and --point-at both place the point: give one"},
    {{"--at", "0,0"}, "--at and --bearing are for the maps (geojson, kml, html), --point-at or --input only"},
    {{"--stay-for", "8"}, "--stay-for needs --dose-limit: the dose the stay may receive"},
    {{"--stay-for", "0", "--dose-limit", "10"}, "--stay-for '0': a stay in hours above 0 wanted"},
    {{"--stay-for", "inf", "--dose-limit", "10"}, "--stay-for 'inf': a stay in hours above 0 wanted"},
    {{"--rate-below", "-1"}, "--rate-below '-1': a rate in R/HR above 0 wanted"},
    {{"--rate-below", "1 R/HR"}, "--rate-below '1 R/HR': a rate in R/HR above 0 wanted"},
    // in the units the values are given in
    {{"-f", "json", "--units", "metric", "--point", "far"}, "--point 'far': DOWN[,CROSS] km wanted, any numbers"},
    {{"-f", "json", "--dose-unit", "gy", "--point", "1e999"}, "--point '1e999': DOWN[,CROSS] miles wanted, any numbers"},
    {{"-f", "csv", "--dose-unit", "gy", "--dose-limit", "0"}, "--dose-limit '0': a dose in Gy above 0 wanted"},
    {{"-f", "csv", "--units", "metric", "--dose-limit", "0"}, "--dose-limit '0': a dose in rad above 0 wanted"},
    {{"-f", "jsonl", "--dose-unit", "gy", "--rate-below", "-1"}, "--rate-below '-1': a rate in Gy/h above 0 wanted"},
    {{"--time"}, "option '--time' needs a value"},
    {{"--dose-limit"}, "option '--dose-limit' needs a value"},
};
// clang-format on

TEST(FalloutOptions, BadValuesAreRefusedWithTheirOptionValueAndRange) {
    for (const auto& c : kRefused) {
        SCOPED_TRACE(joined(c.args));
        const CommandLineReading reading = readArgs(c.args);
        EXPECT_FALSE(reading.ok);
        // A refused value is one line; a malformed command line is followed
        // by the pointer to --help.
        std::vector<std::string> lines{"kestravo: " + c.line};
        // Picks out the malformed command lines by the start of their message. A new row of that
        // kind with a different opening needs its own condition here.
        if (c.line.starts_with("option ") || c.line.starts_with("--at and"))
            lines.push_back("Try 'kestravo --help' for more information.");
        // Compares the complete list, so an extra line fails as surely as a wrong or missing one.
        EXPECT_EQ(reading.errorLines, lines);
    }
}

TEST(FalloutOptions, HelpNamesThem) {
    // Each name is searched together with its placeholder, which keeps options sharing a beginning
    // apart: `--stay START,END` is not satisfied by the entry for `--stay-for H`. A new option has
    // to be added to this list by hand.
    for (const char* option :
         {"--time H", "--stay START,END", "--dose-limit RAD", "--stay-for H", "--rate-below R", "--fission F",
          "--terrain T", "--shelter NAME|PF", "--point DOWN[,CROSS]", "--point-at LAT,LON"})
        EXPECT_NE(helpText().find(option), std::string_view::npos) << option;
}

}  // namespace
}  // namespace kestravo
