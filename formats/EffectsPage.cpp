/*
 * Builds the page as one string from an answer that is already computed. Each block has its own
 * function, which takes the answer and the units, keeps no state and ends its text with a newline,
 * so the blocks can simply be joined in order. Figures are converted and rounded on their way into
 * rows of strings; the fallout page's helpers then align the rows and wrap the prose. Several
 * arrays are paired by position, so their orders have to agree.
 */
#include "formats/EffectsPage.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/FalloutPage.h"
#include "formats/Figures.h"
#include "formats/Provenance.h"

namespace kestravo {

namespace {

using catalogue::Figure;
using catalogue::Quantity;
using Rows = std::vector<std::vector<std::string>>;

// The effect of each prompt dose level on healthy adults, in the order of
// kPromptDoseRad, as the prompt dose screen says it.
constexpr std::array<std::string_view, kPromptDoseLevels> kDoseEffects{{
    "Immediate permanent incapacitation (molecular death)",
    "Immediate incapacitation (immediate collapse, CNS)",
    "Immediate transient incapacitation (GI tract, CNS)",
    "Survival with heroic medical aid possible (blood, GI)",
    "50 % survival of 30 days with medical aid (blood)",
    "50 % fatalities in 30 days without medical aid (blood)",
    "2 % fatalities could be expected in 30 days (immune)",
    "Symptoms in 2 % of the exposed: vomiting, nausea",
    "Threshold symptoms, possible latent effects (leukemia?)",
    "No symptoms or detectable changes in circulating blood",
    "Measurable, no likely effect",
    "Not readily measurable",
}};
// Death is certain above the first three levels (18000, 10000, 3000 rad).
constexpr std::size_t kLevelsAboveDeathLine = 3;

// The other parameters in the order of their screen: a figure with its
// name, or a note on the figures before it.
struct Parameter {
    // Empty for a note, which has no unit and no row in the table.
    std::optional<Figure> figure;
    std::string_view text;
};
// The page follows this order. A figure listed here must also be among those of scalarsOf, since
// otherParameters looks its value up there.
constexpr std::array<Parameter, 16> kParameters{{
    {Figure::FireballRadius, "Fireball radius"},
    {Figure::NoLocalFalloutHeight, "Height of burst above which local fallout is unlikely"},
    {Figure::BreakawayRadiusAir, "Fireball radius when the shock front breaks away, air burst"},
    {Figure::BreakawayRadiusSurface, "Fireball radius when the shock front breaks away, surface burst"},
    {std::nullopt, "As the shock front breaks away a second thermal pulse begins."},
    {Figure::OnePsi, "Distance to 1 psi overpressure (moderate structural damage)"},
    {Figure::SecondDegreeBurn, "Distance to second-degree burns to exposed skin"},
    {Figure::CloudTop, "Height at which the cloud top will stabilize"},
    {Figure::CloudBottom, "Height of the cloud bottom"},
    {Figure::CloudRadius, "Radius of the cloud"},
    {Figure::WindAtOneMile, "Windspeed at one mile"},
    {Figure::CraterDiameter, "Crater of a contact burst, across"},
    {Figure::CraterDepth, "Crater of a contact burst, deep"},
    {std::nullopt, "Assuming that it was on solid granite; twice that if wet soil or rock."},
    {Figure::ContainmentDepth, "Depth below which an underground burst should not vent gases"},
    {Figure::CasualtyRadius, "Distance at which casualties would be expected in the open"},
}};

std::string unitOf(Figure figure, catalogue::Units units) {
    return std::string(catalogue::unitText(catalogue::row(figure).quantity, units));
}

// A single-precision figure in the units asked for, as the page writes it.
std::string figureIn(Figure figure, float value, catalogue::Units units) {
    return falloutFigureText(inUnits(figure, value, units));
}

std::string titleOf(const Answer& answer, catalogue::Units units) {
    std::string list;
    for (const Quantity q : {Quantity::Length, Quantity::Height, Quantity::Speed, Quantity::Area,
                             Quantity::Rate, Quantity::Dose})
        list += (list.empty() ? "" : ", ") + std::string(catalogue::unitText(q, units));
    return pageWrapped("Effects of " + yieldWords(answer.effects) + ", windspeed " +
                           windspeedWords(answer.question.scenario, units) + " (" + list + ")",
                       2);
}

std::string promptDoses(const Answer& answer, catalogue::Units units) {
    // Two heading rows, the names and under them the units. The effect has no unit, but its empty
    // cell keeps the distance in the third column.
    Rows rows{{"Dose", "Effect on healthy adults", "Distance"},
              {unitOf(Figure::PromptDose, units), "", unitOf(Figure::PromptDoseDistance, units)}};
    for (std::size_t i = 0; i < std::size_t(kPromptDoseLevels); ++i) {
        // With i counting from 0 the line goes in before level 3, so levels 0 to 2 stand above it.
        // It is a table row with empty outer cells, which lines it up with the effects.
        if (i == kLevelsAboveDeathLine)
            rows.push_back({"", "Death is the inevitable outcome at doses above this line", ""});
        // One index picks the dose, its effect and its distance, so the three arrays need the same
        // order.
        rows.push_back({figureIn(Figure::PromptDose, float(kPromptDoseRad[i]), units),
                        std::string(kDoseEffects[i]),
                        figureIn(Figure::PromptDoseDistance, answer.effects.promptDoseMiles[i], units)});
    }
    // The letters set the dose to the right and the effect to the left; the distance has no letter
    // and goes to the right.
    return pageWrapped(
               "Prompt dose, combined gamma and neutron: the dose received in the first minute after "
               "detonation within each distance from ground zero.") +
           pageColumns(rows, "rl");
}

std::string contours(const Answer& answer, catalogue::Units units) {
    Rows rows{{"H+1 rate", "Downwind", "Width", "GZ width", "Area"},
              {unitOf(Figure::ContourDoseRate, units), unitOf(Figure::ContourDownwind, units),
               unitOf(Figure::ContourWidth, units), unitOf(Figure::ContourGzWidth, units),
               unitOf(Figure::ContourArea, units)}};
    for (std::size_t i = 0; i < std::size_t(kContourCount); ++i) {
        std::vector<std::string> row{figureIn(Figure::ContourDoseRate, float(kContourRates[i]), units)};
        // These cells fill the middle of the row, so contourFigures has to give them in the order
        // of the headings: downwind, width, width at ground zero. The area is not among them and
        // comes from the answer.
        for (const NamedFigure& c : contourFigures(answer.effects.falloutContours[i]))
            row.push_back(figureIn(c.figure, c.value, units));
        row.push_back(figureIn(Figure::ContourArea, answer.areaSquareMiles[i], units));
        rows.push_back(std::move(row));
    }
    return pageWrapped(
               "Early fallout: the contours of the idealized pattern by their dose rate normalized to H+1 "
               "hour, their distance downwind, greatest width, upwind width at ground zero, and the "
               "ground each covers.") +
           pageColumns(rows, "") +
           pageWrapped(
               "The dose rates can be scaled down in proportion to the fusion part of the yield: the "
               "fission yield divided by the total yield, times the rates above. Neutron activation of "
               "soil products will add to the local dose rates in the immediate area of ground zero, "
               "somewhat in proportion to the prompt dose.");
}

std::string otherParameters(const Answer& answer, catalogue::Units units) {
    const std::array<NamedFigure, 14> figures = scalarsOf(answer.effects, answer.crater);
    // Searches by figure, so the order of scalarsOf does not matter here. A figure it lacks comes
    // out as 0.
    const auto valueOf = [&](Figure figure) {
        for (const NamedFigure& n : figures)
            if (n.figure == figure) return n.value;
        return 0.0f;
    };
    // The page's length units in one mile. It is exactly 1 for a page in miles, which is what the
    // comparison below relies on.
    const double perMile = catalogue::factor(Quantity::Length, units);
    // The widest unit is found first; the others are filled up to it, so that the figures before
    // them end in one column.
    std::size_t unitWidth = 0;
    for (const Parameter& p : kParameters)
        if (p.figure) unitWidth = std::max(unitWidth, unitOf(*p.figure, units).size());
    Rows rows;
    for (const Parameter& p : kParameters) {
        // Notes stay out of the rows, so their length cannot widen the column of names.
        if (!p.figure) continue;
        std::string name(p.text);
        // The name says one mile whatever the units, so other units add the distance in brackets:
        // a factor of 1.609344 is written as 1.61 with its unit.
        if (*p.figure == Figure::WindAtOneMile && perMile != 1)
            name += " (" + falloutFigureText(perMile) + " " +
                    std::string(catalogue::unitText(Quantity::Length, units)) + ")";
        // The unit after its figure, the figures aligned on their last digit.
        std::string unit = unitOf(*p.figure, units);
        unit.resize(unitWidth, ' ');
        rows.push_back({"  " + name, figureIn(*p.figure, valueOf(*p.figure), units) + " " + unit});
    }
    // The figures' lines, with the notes between them.
    const std::string lines = pageColumns(rows, "l");
    std::string out = "Other parameters:\n";
    // The table has one line for each figure, in the order of kParameters. This pass walks both
    // together: a figure takes the next line and moves from past its newline, a note is written
    // without moving it.
    std::size_t from = 0;
    for (const Parameter& p : kParameters) {
        if (!p.figure) {
            out += pageWrapped(p.text, 4, 4);
            continue;
        }
        const std::size_t end = lines.find('\n', from) + 1;
        out += lines.substr(from, end - from);
        from = end;
    }
    return out;
}

std::string provenance(const Answer& answer, catalogue::Units units) {
    std::string out = "Sources, kestravo " + std::string(programVersion()) + ":\n";
    for (const std::string_view source : sources()) out += pageWrapped("- " + std::string(source) + ".", 2);
    if (const std::string_view grays = unitsSource(units); !grays.empty())
        out += pageWrapped("- " + std::string(grays) + ".", 2);
    // Collected apart so that the heading appears only when a caveat applies. The index is both
    // the position in applies and the Caveat value, so those two orders must agree.
    std::string caveats;
    for (std::size_t i = 0; i < kCaveatCount; ++i)
        if (answer.caveats.applies[i])
            caveats += pageWrapped("- " + std::string(caveatText(Caveat(i)).text), 2);
    if (!caveats.empty()) out += "Caveats:\n" + caveats;
    return out;
}

}  // namespace

std::string effectsPage(const Answer& answer, catalogue::Units units) {
    // The blocks already end their last lines, so one more newline gives a blank line between
    // them.
    return titleOf(answer, units) + "\n" + promptDoses(answer, units) + "\n" + contours(answer, units) +
           "\n" + otherParameters(answer, units) + "\n" + provenance(answer, units) + "\f\n";
}

}  // namespace kestravo
