// The text report in other units than the screens': a page of its own in
// place of their transcript, then the fallout page in the same units. Each
// line within the page's 80 columns from the smallest yield to the largest,
// no unit word of the other system left on it, the grays' approximation
// said exactly when it is taken, and the screens written as before in US
// units and rad.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "formats/Reports.h"
#include "request/Arguments.h"

namespace kestravo {
namespace {

using testing::readArgs;

std::string textReport(std::vector<std::string> args, std::string_view input = {}) {
    args.insert(args.begin(), "-q");
    const CommandLineReading reading = readArgs(args);
    EXPECT_TRUE(reading.ok) << (reading.errorLines.empty() ? "" : reading.errorLines.front());
    if (!reading.ok) return {};
    StringSource source(input);
    StringSink output, messages;
    EXPECT_EQ(writeReport(reading.command.report, &source, output, messages), ReportEnd::Done)
        << messages.text;
    return output.text;
}

std::size_t columnsOf(const std::string& line) {
    return std::size_t(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        w.erase(0, w.find_first_not_of("(<>"));
        while (!w.empty() && std::string_view(",.):;+*").find(w.back()) != std::string_view::npos)
            w.pop_back();
        words.push_back(w);
    }
    return words;
}

const std::vector<std::string> kFallout = {
    "--point",   "30,1",     "--time",       "2", "--stay",     "0.2,48", "--dose-limit", "1",
    "--shelter", "basement", "--rate-below", "1", "--stay-for", "4",      "--fission",    "0.5"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// From the smallest yield to the largest, at both ends of the windspeeds,
// the pages' lines fit: the widest figures, the longest yields' titles.
TEST(EffectsPage, EveryLineIsWithinThePage) {
    const struct {
        const char* units;
        const char* winds[2];  // 8 and 45 mph
    } cases[] = {{"--units=metric", {"12.874752", "72.42048"}}, {"--dose-unit=gy", {"8", "45"}}};
    for (const auto& c : cases) {
        for (const char* yield : {"0.001", "0.0123457", "1", "20", "999.999", "1000", "20000", "199999"}) {
            for (const char* wind : c.winds) {
                const std::string report = textReport(with({"-y", yield, "-w", wind, c.units}, kFallout));
                ASSERT_FALSE(report.empty()) << yield;
                std::istringstream lines(report);
                for (std::string line; std::getline(lines, line);)
                    EXPECT_LE(columnsOf(line), 80u) << c.units << " " << yield << ": " << line;
            }
        }
    }
}

// No figure keeps a unit of the other system: in metric no mile, foot or
// mph; in grays no R/HR or rad, not even in the contours' names. Only
// what was asked for changes: metric keeps rad, grays keep miles.
TEST(EffectsPage, NoUnitOfTheOtherSystemIsLeft) {
    const struct {
        std::vector<std::string> units;
        std::vector<std::string> gone, kept;
    } cases[] = {
        {{"--units", "metric"},
         {"mi", "mi2", "ft", "mph", "miles", "feet"},
         {"km", "km2", "m", "km/h", "R/HR", "rad"}},
        {{"--dose-unit", "gy"}, {"R/HR", "rad", "RAD"}, {"mi", "mi2", "ft", "mph", "Gy/h", "Gy"}},
        {{"--units", "metric", "--dose-unit", "gy"},
         {"mi", "mi2", "ft", "mph", "R/HR", "rad"},
         {"km", "km2", "m", "km/h", "Gy/h", "Gy"}},
    };
    for (const auto& c : cases) {
        // The words, but for those saying how R become grays.
        std::string report;
        std::istringstream in(textReport(with(with({"-y", "20"}, c.units), kFallout)));
        for (std::string w; in >> w;) report += w + " ";
        for (std::size_t at; (at = report.find("1 R is taken as 1 rad")) != std::string::npos;)
            report.erase(at, std::string_view("1 R is taken as 1 rad").size());
        const std::vector<std::string> words = wordsOf(report);
        for (const std::string& unit : c.gone)
            EXPECT_EQ(std::count(words.begin(), words.end(), unit), 0) << c.units.back() << ": " << unit;
        for (const std::string& unit : c.kept)
            EXPECT_GT(std::count(words.begin(), words.end(), unit), 0) << c.units.back() << ": " << unit;
    }
}

// 1 R taken as 0.01 Gy is said on both pages exactly when rates and doses
// are in grays.
TEST(EffectsPage, TheGraysApproximationIsSaidWhenTaken) {
    const std::string said = "1 R is taken as 1 rad = 0.01 Gy";
    for (const bool grays : {false, true}) {
        std::vector<std::string> args = with({"-y", "20", "--units", "metric"}, kFallout);
        if (grays) args.insert(args.end(), {"--dose-unit", "gy"});
        std::string report = textReport(args);
        std::replace(report.begin(), report.end(), '\n', ' ');
        const std::size_t fallout = report.find("Fallout over time");
        ASSERT_NE(fallout, std::string::npos);
        EXPECT_EQ(report.substr(0, fallout).find(said) != std::string::npos, grays);
        EXPECT_EQ(report.substr(fallout).find(said) != std::string::npos, grays);
    }
}

// In US units and rad the text report is the screens' transcript, as
// before; in any other units it is not, and a scenario file's id still
// comes first.
TEST(EffectsPage, TheScreensStayInUsUnitsAndRad) {
    const std::string screens = textReport({"-y", "20"});
    EXPECT_NE(screens.find("DISTANCES ARE IN MILES FROM GROUND ZERO"), std::string::npos);
    EXPECT_EQ(textReport({"-y", "20", "--units", "us", "--dose-unit", "rad"}), screens);
    for (const std::vector<std::string>& units :
         {std::vector<std::string>{"--units", "metric"}, std::vector<std::string>{"--dose-unit", "gy"}}) {
        const std::string page = textReport(with({"-i", "-"}, units), "id,yield_kt\nA,20\n");
        EXPECT_EQ(page.rfind("id: A\nEffects of 20 kilotons, windspeed ", 0), 0u) << page.substr(0, 80);
        EXPECT_EQ(page.find("MILES"), std::string::npos);
        EXPECT_EQ(page.find("HIT ANY KEY"), std::string::npos);
        EXPECT_EQ(std::count(page.begin(), page.end(), '\f'), 1);
    }
}

}  // namespace
}  // namespace kestravo
