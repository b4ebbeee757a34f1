/*
 * Computes the effects of the requested scenarios and writes them as text, JSON, CSV, SVG or
 * GeoJSON. makeReport is the way in: it evaluates all scenarios before it writes anything, then
 * hands the figures to the writer for the format. The text report is made by running the program's
 * own screens against a transcript, while JSON and CSV are put together here from shared tables of
 * rates, doses and named scalars. Failures are returned as a message beside an empty output, not
 * thrown.
 */
#include "app/Reports.h"

#include <array>
#include <string_view>

#include "app/Json.h"
#include "app/PlumeGeoJson.h"
#include "app/PlumeSvg.h"
#include "console/Console.h"
#include "console/Transcript.h"
#include "screens/FalloutScreen.h"
#include "screens/OtherParametersScreen.h"
#include "screens/PromptDoseScreen.h"

namespace kestravo {
namespace {

// Paired by index with falloutContours: the first rate belongs to the first contour. The CSV
// header and the JSON both read it, so a change of order would put figures under the wrong rate.
constexpr std::array<float, kContourCount> kDoseRates = {3000, 1000, 300, 100, 30, 10, 3, 1};
// Paired by index with promptDoseMiles in the same way, from the highest dose to the lowest.
constexpr std::array<float, kPromptDoseLevels> kDoses = {18000, 10000, 3000, 1000, 600, 450,
                                                         300,   125,   100,  10,   1,   0.001f};

// The figures after the contours and the prompt doses, in the reports' order.
struct Scalar {
    // A view, not a copy: it is set from string literals, which outlive any Scalar.
    std::string_view name;
    float value;
};

// The one source of the scalars' names and order for JSON, CSV header and CSV rows, so a figure
// added here appears in all three at once. The 14 in the type has to grow with the list: too many
// entries fail to compile, but too few would leave a last entry with an empty name. The crater is
// worked out anew from the yield, as the effects do not hold it.
std::array<Scalar, 14> scalarsOf(const ScenarioFigures& f) {
    const EffectsResult& r = f.effects;
    const CraterFigures crater = craterFigures(f.scenario.yieldKt);
    return {{
        {"fireball_radius_ft", r.fireballRadiusFt},
        {"casualty_radius_miles", r.casualtyRadiusMiles},
        {"no_local_fallout_height_ft", r.noLocalFalloutHeightFt},
        {"breakaway_radius_air_ft", r.breakawayRadiusAirFt},
        {"breakaway_radius_surface_ft", r.breakawayRadiusSurfaceFt},
        {"one_psi_miles", r.onePsiMiles},
        {"wind_at_one_mile_mph", r.windAtOneMileMph},
        {"second_degree_burn_miles", r.secondDegreeBurnMiles},
        {"cloud_top_ft", r.cloudTopFt},
        {"cloud_bottom_ft", r.cloudBottomFt},
        {"cloud_radius_ft", r.cloudRadiusFt},
        {"crater_diameter_ft", crater.diameterFt},
        {"crater_depth_ft", crater.depthFt},
        {"containment_depth_ft", crater.containmentDepthFt},
    }};
}

// "KILOTONS" or "MEGATONS": the screens' unit text without its leading blank.
std::string_view unitName(const EffectsResult& r) {
    // The view is narrowed without touching the text, so " KILOTONS" is read as "KILOTONS" and the
    // screens keep their blank.
    std::string_view unit = r.yieldUnitText;
    while (unit.starts_with(' ')) unit.remove_prefix(1);
    return unit;
}

// The value must be finished JSON already, from json::number or json::string; only the name is
// quoted here.
std::string member(std::string_view name, const std::string& value) {
    return json::string(name) + ": " + value;
}

// One scenario's object, each line after the first indented by `indent`.
std::string jsonObject(const ScenarioFigures& f, std::string_view indent) {
    const EffectsResult& r = f.effects;
    // The indent for this object's members, two blanks deeper than the object itself. The first
    // brace gets none, because the caller has already placed it on its line.
    const std::string in = std::string(indent) + "  ";
    std::string out = "{\n";
    out += in + member("yield_kt", json::number(f.scenario.yieldKt)) + ",\n";
    out += in + member("windspeed_mph", json::number(f.scenario.windMph)) + ",\n";
    out += in + member("display_yield", json::number(r.displayYield)) + ",\n";
    out += in + member("display_unit", json::string(unitName(r))) + ",\n";
    out += in + member("wind_factor", json::number(r.windFactor)) + ",\n";
    out += in + json::string("fallout_contours") + ": [\n";
    for (int i = 0; i < kContourCount; ++i) {
        const FalloutContour& c = r.falloutContours[std::size_t(i)];
        // The comma is left out after the last entry, as JSON allows none before the closing
        // bracket.
        out += in + "  {" + member("dose_rate_r_per_hr", json::number(kDoseRates[std::size_t(i)])) + ", " +
               member("downwind_miles", json::number(c.downwindMiles)) + ", " +
               member("width_miles", json::number(c.widthMiles)) + ", " +
               member("gz_width_miles", json::number(c.gzWidthMiles)) + "}" +
               (i + 1 < kContourCount ? "," : "") + "\n";
    }
    out += in + "],\n";
    out += in + json::string("prompt_dose") + ": [\n";
    for (int i = 0; i < kPromptDoseLevels; ++i) {
        out += in + "  {" + member("dose_rad", json::number(kDoses[std::size_t(i)])) + ", " +
               member("distance_miles", json::number(r.promptDoseMiles[std::size_t(i)])) + "}" +
               (i + 1 < kPromptDoseLevels ? "," : "") + "\n";
    }
    out += in + "]";
    // Here the comma comes before the member, which is why the bracket above ends without one and
    // the last scalar needs no special case.
    for (const Scalar& s : scalarsOf(f)) out += ",\n" + in + member(s.name, json::number(s.value));
    // Ends without a line break: jsonReport adds what must follow, a comma or the end of the line.
    out += "\n" + std::string(indent) + "}";
    return out;
}

}  // namespace

Report textReport(const std::vector<ScenarioFigures>& figures) {
    Report report;
    for (const ScenarioFigures& f : figures) {
        // A new port and console for each scenario, so the pages read below belong to this
        // scenario alone and no screen state is carried over.
        TranscriptPort port;
        Console console(port);
        try {
            showPromptDoseScreen(console, f.effects);
            showFalloutScreen(console, f.scenario, f.effects);
            showOtherParametersScreen(console, f.scenario, f.effects);
        } catch (const ProgramExit&) {
            // A screen that ends the program raises ProgramExit. The whole report is then given
            // up, including the pages of earlier scenarios, and the message is the port's own or,
            // where it has none, a general one.
            return {{}, port.fatalMessage().empty() ? std::string("Internal error") : port.fatalMessage()};
        }
        for (const std::string& page : port.pages()) report.output += page;
    }
    return report;
}

// The shape depends on the count: one scenario gives a bare object, two or more an array of
// objects indented by two blanks. An empty list gives an empty array, "[" and "]" on two lines.
std::string jsonReport(const std::vector<ScenarioFigures>& figures) {
    if (figures.size() == 1) return jsonObject(figures.front(), "") + "\n";
    std::string out = "[";
    for (std::size_t i = 0; i < figures.size(); ++i) {
        out += (i == 0 ? "\n  " : ",\n  ") + jsonObject(figures[i], "  ");
    }
    return out + "\n]\n";
}

// Header and rows are built by separate code that must run in the same order: five leading
// columns, three for each contour, the prompt doses, then the scalars. A column added to one has
// to be added at the same place in the other.
std::string csvReport(const std::vector<ScenarioFigures>& figures) {
    std::string out = "yield_kt,windspeed_mph,display_yield,display_unit,wind_factor";
    for (const float rate : kDoseRates) {
        // The rate's text becomes the end of three column names, as in downwind_miles_3000, so the
        // columns stay distinct without a row for each contour.
        const std::string r = json::number(rate);
        out += ",downwind_miles_" + r + ",width_miles_" + r + ",gz_width_miles_" + r;
    }
    for (const float dose : kDoses) out += ",prompt_dose_miles_" + json::number(dose);
    // Only the names are wanted here, so a default scenario serves and its values are ignored.
    for (const Scalar& s : scalarsOf(ScenarioFigures{})) out += "," + std::string(s.name);
    out += "\n";
    for (const ScenarioFigures& f : figures) {
        const EffectsResult& r = f.effects;
        // Fields are written without quotes, which holds as long as the unit's name, the only text
        // among them, contains no comma or quote.
        out += json::number(f.scenario.yieldKt) + "," + json::number(f.scenario.windMph) + "," +
               json::number(r.displayYield) + "," + std::string(unitName(r)) + "," +
               json::number(r.windFactor);
        for (const FalloutContour& c : r.falloutContours) {
            out += "," + json::number(c.downwindMiles) + "," + json::number(c.widthMiles) + "," +
                   json::number(c.gzWidthMiles);
        }
        for (const float miles : r.promptDoseMiles) out += "," + json::number(miles);
        for (const Scalar& s : scalarsOf(f)) out += "," + json::number(s.value);
        out += "\n";
    }
    return out;
}

// The first scenario with a fault ends the whole report with that fault's message and no output,
// even if the others could be computed.
Report makeReport(const ReportRequest& request) {
    std::vector<ScenarioFigures> figures;
    for (const Scenario& scenario : request.scenarios) {
        EffectsOutcome computed = evaluateEffects(scenario);
        if (computed.fault != EffectsFault::None) return {{}, faultMessage(computed.fault)};
        // The result is moved out, so computed must not be read after this; the fault has been
        // tested by then.
        figures.push_back({scenario, std::move(computed.result)});
    }
    switch (request.format) {
    case ReportFormat::Text:
        return textReport(figures);
    case ReportFormat::Json:
        return {jsonReport(figures), {}};
    case ReportFormat::Csv:
        return {csvReport(figures), {}};
    case ReportFormat::Svg:
        // The two map formats draw the first scenario only and pass over any others. front() needs
        // a list that is not empty, so the request must carry at least one scenario.
        return {plumeSvg(figures.front().scenario, figures.front().effects), {}};
    case ReportFormat::GeoJson:
        return {plumeGeoJson(figures.front().scenario, figures.front().effects, request.groundZero), {}};
    }
    // Reached only if format holds a value outside the five above; the report is then empty, with
    // no message.
    return {};
}

}  // namespace kestravo
