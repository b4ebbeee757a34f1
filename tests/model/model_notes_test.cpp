// The model notes quote KESTRAVO's figures beside the manual's; these checks
// recompute every quoted figure and ratio with the model, so the notes cannot
// drift from what the program shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/Effects.h"
#include "model/Fallout.h"

namespace kestravo {
namespace {

using Cells = std::vector<std::string>;

// Strips spaces only, at both ends. Spaces inside stay, because the row labels are looked up by
// their full text.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    // For a cell of nothing but spaces `first` is npos, and substr would throw on it.
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Expects a line that begins with "|": substr(1) throws on an empty one. "| A | B |" gives {"A",
// "B"}, as nothing follows the closing bar; a blank after that bar would add an empty cell and
// upset the caller's count of cells.
Cells cellsOf(const std::string& line) {
    Cells cells;
    std::stringstream in(line.substr(1));  // past the leading "|"
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(trimmed(cell));
    return cells;
}

// The rows of the table whose header row starts with `header`, by the text of
// their first cell.
std::map<std::string, Cells> tableRows(const std::string& header) {
    std::ifstream notes(KESTRAVO_SOURCE_DIR "/doc/model-notes.md");
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. With no file the loop never runs and the check for empty rows fails too.
    EXPECT_TRUE(notes) << "doc/model-notes.md not found";
    std::map<std::string, Cells> rows;
    std::string line;
    bool inTable = false;
    while (std::getline(notes, line)) {
        if (!inTable) {
            // A prefix test on the raw line, so `header` has to match the notes' spacing exactly,
            // while further columns may follow it. The first matching line wins, and is not stored
            // itself.
            inTable = line.rfind(header, 0) == 0;
            continue;
        }
        // The first line that is not a row ends the table. Testing for an empty line first keeps
        // line[0] and cellsOf within their preconditions.
        if (line.empty() || line[0] != '|') break;
        if (line.rfind("|---", 0) == 0) continue;
        const Cells cells = cellsOf(line);
        // A label that occurs twice keeps its last row.
        rows[cells.at(0)] = cells;
    }
    EXPECT_FALSE(rows.empty()) << "no table under " << header;
    return rows;
}

// The result is compared as text with the notes, so trailing zeros count: 2.5 with two decimals is
// "2.50", not "2.5".
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double wholeFeet(float value) { return std::floor(double(value) + 0.5); }

// One quoted figure: how KESTRAVO computes it for a scenario, and with how
// many decimals the notes quote it.
struct Quoted {
    // Has to equal the trimmed first cell of the row.
    std::string label;
    int decimals;
    std::function<double(const Scenario&)> value;
};

// `index` counts from the innermost contour: 0 is 3000 R/HR, 1 is 1000, 3 is 100 and 7 is 1.
// Captured by value, as the returned function outlives this call.
std::function<double(const Scenario&)> contour(int index, float FalloutContour::*dimension) {
    return [=](const Scenario& s) { return double(effectsOf(s).falloutContours[index].*dimension); };
}

// With `shownWhole` the rounding comes before the ratio is formed, so the ratio rests on the whole
// number of feet.
std::function<double(const Scenario&)> figure(float EffectsResult::*field, bool shownWhole) {
    return [=](const Scenario& s) {
        const float v = effectsOf(s).*field;
        return shownWhole ? wholeFeet(v) : double(v);
    };
}

// Checks each quoted row: from cell `firstGroup` on, one (KESTRAVO, manual,
// ratio) triple per scenario.
void expectQuotedFigures(const std::string& header, int firstGroup, const std::vector<Scenario>& scenarios,
                         const std::vector<Quoted>& quoted) {
    const auto rows = tableRows(header);
    for (const Quoted& q : quoted) {
        SCOPED_TRACE(q.label);
        const auto found = rows.find(q.label);
        // A fatal failure leaves this function only: the remaining rows go unchecked, but the
        // calling test carries on with its next table.
        ASSERT_NE(found, rows.end()) << "row missing";
        const Cells& cells = found->second;
        // Guards the indexing below. Two scenarios after a label and a unit make 2 + 3 * 2 = 8
        // cells.
        ASSERT_EQ(cells.size(), std::size_t(firstGroup) + 3 * scenarios.size());
        for (std::size_t j = 0; j < scenarios.size(); ++j) {
            const std::size_t at = std::size_t(firstGroup) + 3 * j;
            const double ours = q.value(scenarios[j]);
            // stod stops at the first character that is not part of a number, so the manual's
            // figures must be written without thousands separators; a cell with no number throws.
            const double manual = std::stod(cells[at + 1]);
            EXPECT_EQ(cells[at], fixed(ours, q.decimals)) << "KESTRAVO figure, scenario " << j;
            // Formed from `ours` before it is cut to q.decimals, so it can differ in the last
            // digit from the ratio of the two quoted figures.
            EXPECT_EQ(cells[at + 2], fixed(ours / manual, 2)) << "ratio, scenario " << j;
        }
    }
}

TEST(ModelNotes, ComparisonWithTheManualQuotesTheModelsFigures) {
    using FC = FalloutContour;
    using ER = EffectsResult;
    const std::vector<Quoted> quoted = {
        {"1000 R/HR contour downwind", 2, contour(1, &FC::downwindMiles)},
        {"1000 R/HR contour width", 2, contour(1, &FC::widthMiles)},
        {"1000 R/HR contour GZ width", 2, contour(1, &FC::gzWidthMiles)},
        {"100 R/HR contour downwind", 2, contour(3, &FC::downwindMiles)},
        {"100 R/HR contour width", 2, contour(3, &FC::widthMiles)},
        {"100 R/HR contour GZ width", 2, contour(3, &FC::gzWidthMiles)},
        {"1 R/HR contour downwind", 2, contour(7, &FC::downwindMiles)},
        {"1 R/HR contour width", 2, contour(7, &FC::widthMiles)},
        {"1 R/HR contour GZ width", 2, contour(7, &FC::gzWidthMiles)},
        {"Fireball radius (manual: maximum radius)", 0, figure(&ER::fireballRadiusFt, true)},
        {"Breakaway radius, surface burst", 0, figure(&ER::breakawayRadiusSurfaceFt, true)},
        {"1 psi overpressure distance", 2, figure(&ER::onePsiMiles, false)},
        {"Second degree burn distance", 2, figure(&ER::secondDegreeBurnMiles, false)},
        {"Stabilized cloud top", 0, figure(&ER::cloudTopFt, true)},
        {"Stabilized cloud bottom", 0, figure(&ER::cloudBottomFt, true)},
        {"Crater diameter", 0, [](const Scenario& s) { return double(craterFigures(s.yieldKt).diameterFt); }},
        {"Crater depth", 0, [](const Scenario& s) { return double(craterFigures(s.yieldKt).depthFt); }},
        {"Prompt dose 1000 rad distance", 2,
         [](const Scenario& s) { return double(effectsOf(s).promptDoseMiles[3]); }},
        {"Prompt dose 100 rad distance", 2,
         [](const Scenario& s) { return double(effectsOf(s).promptDoseMiles[8]); }},
    };
    // The scenarios must stand in the order of the table's column groups: 20 kt first, then 1 Mt.
    expectQuotedFigures("| Figure | Unit | KESTRAVO 20 kt |", 2, {{20.0f, 15.0f}, {1000.0f, 15.0f}}, quoted);
}

TEST(ModelNotes, WindScalingComparisonQuotesTheModelsFactor) {
    std::vector<Quoted> factors;
    for (int mph : {8, 10, 20, 30, 45})
        factors.push_back({std::to_string(mph) + " mph", 3, [mph](const Scenario& s) {
                               // Only the yield comes from the scenario; its 15 mph gives way to
                               // the row's own windspeed.
                               return double(effectsOf({s.yieldKt, float(mph)}).windFactor);
                           }});
    // This table has no unit column, so the triple starts at cell 1.
    expectQuotedFigures("| Windspeed | KESTRAVO factor |", 1, {{20.0f, 15.0f}}, factors);

    using FC = FalloutContour;
    expectQuotedFigures("| Figure | Unit | KESTRAVO 10 Mt, 30 mph |", 2, {{10000.0f, 30.0f}},
                        {{"3000 R/HR contour downwind", 2, contour(0, &FC::downwindMiles)},
                         {"1000 R/HR contour downwind", 2, contour(1, &FC::downwindMiles)},
                         {"300 R/HR contour downwind", 2, contour(2, &FC::downwindMiles)}});
}

// The worked example after the manual's wind scaling: 10 Mt at 30 mph, half
// of it fission, places on the axis; `stretch` moves the contours out by
// that factor's ratio (1.25 / 1.5 puts them where the manual's factor would).
std::function<double(const Scenario&)> axisRateAt(double miles, double stretch) {
    return [=](const Scenario& s) {
        // A copy, so that the lengths can be scaled before axisRate reads them. At 1.25 / 1.5 a
        // contour 300 miles long shrinks to 250.
        std::array<FalloutContour, kContourCount> contours = effectsOf(s).falloutContours;
        for (FalloutContour& c : contours) c.downwindMiles = float(double(c.downwindMiles) * stretch);
        // Where axisRate has no value the NAN prints as text that matches no quoted number, so the
        // row fails instead of passing unnoticed.
        return 0.5 * fallout::axisRate(contours, miles).value_or(NAN);
    };
}

double arrivalAt(const Scenario& s, double miles) {
    return fallout::arrivalHours(miles, effectsOf(s), s.windMph);
}

TEST(ModelNotes, TheWorkedFalloutExamplesQuoteTheModelsFigures) {
    std::vector<Quoted> quoted;
    for (const int miles : {100, 200, 300}) {
        const std::string at = " at " + std::to_string(miles) + " mi";
        quoted.push_back({"H+1 rate" + at, 0, axisRateAt(miles, 1)});
        quoted.push_back({"Arrival" + at, 2, [=](const Scenario& s) { return arrivalAt(s, miles); }});
        quoted.push_back({"First week's dose" + at, 0, [=](const Scenario& s) {
                              const double start = arrivalAt(s, miles);
                              // The stay begins when the fallout arrives and lasts 7 * 24 = 168
                              // hours.
                              return fallout::stayDose(axisRateAt(miles, 1)(s), start, start + 168).value;
                          }});
    }
    const std::vector<Scenario> example{{10000.0f, 30.0f}};
    expectQuotedFigures("| Figure | Unit | KESTRAVO | Manual | Ratio |", 2, example, quoted);

    std::vector<Quoted> atTheManualsFactor;
    for (const int miles : {100, 200, 300})
        atTheManualsFactor.push_back(
            {"H+1 rate at " + std::to_string(miles) + " mi", 0, axisRateAt(miles, 1.25 / 1.5)});
    expectQuotedFigures("| Figure | Unit | KESTRAVO, contours at the factor 1.25 |", 2, example,
                        atTheManualsFactor);

    // The factors of one week from the manual's arrivals.
    std::vector<Quoted> factors;
    // Kept as text so that the label reads "2.6 h"; std::to_string would make it "2.600000".
    for (const char* arrival : {"2.6", "6", "9.3"}) {
        const double from = std::stod(arrival);
        factors.push_back({std::string("One week from ") + arrival + " h", 2,
                           [=](const Scenario&) { return fallout::stayDose(1, from, from + 168).value; }});
    }
    // The scenario only sets the number of triples to one; these functions ignore it. A rate of 1
    // makes the dose the factor itself.
    expectQuotedFigures("| Arrival | Unit | Factor of eq. 9.150.1 |", 2, example, factors);

    // The example of the manual's paragraph on the dose of a stay.
    expectQuotedFigures("| Figure | Unit | KESTRAVO, eq. 9.150.1 |", 2, example,
                        {{"Dose from 2 h to 14 h at 3.8 R/HR", 2,
                          [](const Scenario&) { return fallout::stayDose(3.8, 2, 14).value; }}});
}

}  // namespace
}  // namespace kestravo
