/*
 * Computes the figures of each requested scenario once, then writes them in the one format asked
 * for. makeReport runs the effects model and the fallout figures first and keeps both beside the
 * scenario; the writers only read that list. The text pages come from the screens drawn on a
 * transcript, while JSON and CSV walk the same ordered lists of named figures, which keeps their
 * names and order in step. Maps and drawings are handed on to their own writers.
 */
#include "report/Reports.h"

#include <array>
#include <string_view>
#include <variant>
#include <vector>

#include "report/FalloutReport.h"
#include "report/Figures.h"
#include "report/Json.h"
#include "report/PlumeGeoJson.h"
#include "report/PlumeKml.h"
#include "report/PlumeSvg.h"
#include "console/Console.h"
#include "console/Transcript.h"
#include "screens/FalloutScreen.h"
#include "screens/OtherParametersScreen.h"
#include "screens/PromptDoseScreen.h"

namespace kestravo {
namespace {

// One scenario and every figure of it.
struct ScenarioFigures {
    Scenario scenario;
    EffectsResult effects;
    FalloutFigures fallout;  // over time, place and shelter
};

// "KILOTONS" or "MEGATONS": the screens' unit text without its leading blank.
std::string_view unitName(const EffectsResult& r) {
    // A view, so the name returned lasts no longer than the text that yieldUnitText refers to.
    std::string_view unit = r.yieldUnitText;
    while (unit.starts_with(' ')) unit.remove_prefix(1);
    return unit;
}

// The figures before the contours, in the reports' order: numbers, and the
// unit's name, a word.
struct LeadingFigure {
    std::string_view name;
    std::variant<float, std::string_view> value;
};

// The size is part of the type: a figure added here must raise the count, and both JSON and CSV
// then pick it up in this place.
std::array<LeadingFigure, 5> leadingOf(const ScenarioFigures& f) {
    const EffectsResult& r = f.effects;
    return {{
        {"yield_kt", f.scenario.yieldKt},
        {"windspeed_mph", f.scenario.windMph},
        {"display_yield", r.displayYield},
        {"display_unit", unitName(r)},
        {"wind_factor", r.windFactor},
    }};
}

// A leading figure's value: a number, or the word (quoted in JSON, bare in CSV).
std::string valueText(const LeadingFigure& l, bool quoteWord) {
    // The CSV word goes out bare, so it must hold no comma, quote or line break.
    if (const auto* word = std::get_if<std::string_view>(&l.value))
        return quoteWord ? json::string(*word) : std::string(*word);
    return json::number(std::get<float>(l.value));
}

// The figures after the contours and the prompt doses, in the reports' order.
std::array<NamedFigure, 14> scalarsOf(const ScenarioFigures& f) {
    const EffectsResult& r = f.effects;
    // The crater figures are not taken from EffectsResult; they are worked out from the yield each
    // time the list is built.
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

std::string member(std::string_view name, const std::string& value) {
    return json::string(name) + ": " + value;
}

// One scenario's object, each line after the first indented by `indent`.
std::string jsonObject(const ScenarioFigures& f, std::string_view indent) {
    const EffectsResult& r = f.effects;
    // Members stand two blanks deeper than the braces: with an indent of two blanks, as in an
    // array, they stand at four.
    const std::string in = std::string(indent) + "  ";
    std::string out = "{\n";
    for (const LeadingFigure& l : leadingOf(f)) out += in + member(l.name, valueText(l, true)) + ",\n";
    out += in + json::string("fallout_contours") + ": [\n";
    for (int i = 0; i < kContourCount; ++i) {
        out += in + "  {" + member("dose_rate_r_per_hr", json::number(float(kContourRates[i])));
        for (const NamedFigure& c : contourFigures(r.falloutContours[std::size_t(i)]))
            out += ", " + member(c.name, json::number(c.value));
        // The contour's brace is still open here, so these members must bring their own leading
        // comma.
        out += jsonTipMembers(f.fallout, i);
        out += std::string("}") + (i + 1 < kContourCount ? "," : "") + "\n";
    }
    out += in + "],\n";
    out += in + json::string("prompt_dose") + ": [\n";
    for (int i = 0; i < kPromptDoseLevels; ++i) {
        out += in + "  {" + member("dose_rad", json::number(float(kPromptDoseRad[i]))) + ", " +
               member("distance_miles", json::number(r.promptDoseMiles[std::size_t(i)])) + "}" +
               (i + 1 < kPromptDoseLevels ? "," : "") + "\n";
    }
    out += in + "]";
    // From here each member writes the comma before itself, not after, so that the object can end
    // after any of them without a stray comma; jsonTopMembers has to keep to the same form.
    for (const NamedFigure& s : scalarsOf(f)) out += ",\n" + in + member(s.name, json::number(s.value));
    out += jsonTopMembers(f.fallout, in);
    out += "\n" + std::string(indent) + "}";
    return out;
}

// The three report screens of each scenario as the program shows them at
// start-up (prompt dose, early fallout, other parameters), as transcript
// pages.
Report textReport(const std::vector<ScenarioFigures>& figures, const FalloutRequest& fallout) {
    Report report;
    for (const ScenarioFigures& f : figures) {
        // A fresh transcript and console for each scenario, so that no page carries over to the
        // next.
        TranscriptPort port;
        Console console(port);
        try {
            showPromptDoseScreen(console, f.effects);
            showFalloutScreen(console, f.scenario, f.effects);
            showOtherParametersScreen(console, f.scenario, f.effects);
        } catch (const ProgramExit&) {
            // A screen that ends the program turns the whole report into a failure: the pages of
            // earlier scenarios are dropped, and an exit without a message still gets one, as an
            // empty failure would look like none.
            return {{}, port.fatalMessage().empty() ? std::string("Internal error") : port.fatalMessage()};
        }
        for (const std::string& page : port.pages()) report.output += page;
        if (fallout.given) report.output += falloutTextPage(fallout, f.scenario, f.effects, f.fallout);
    }
    return report;
}

// One JSON object for one scenario, an array of them for several.
std::string jsonReport(const std::vector<ScenarioFigures>& figures) {
    // An empty list is not one scenario and gives an empty array.
    if (figures.size() == 1) return jsonObject(figures.front(), "") + "\n";
    std::string out = "[";
    for (std::size_t i = 0; i < figures.size(); ++i) {
        out += (i == 0 ? "\n  " : ",\n  ") + jsonObject(figures[i], "  ");
    }
    return out + "\n]\n";
}

// A header line, then one row per scenario.
std::string csvReport(const std::vector<ScenarioFigures>& figures) {
    // An empty scenario serves for the header, since only the names of its figures are read.
    const ScenarioFigures none{};
    std::string out;
    for (const LeadingFigure& l : leadingOf(none)) out += (out.empty() ? "" : ",") + std::string(l.name);
    for (const int rate : kContourRates) {
        // The rate becomes part of the column's name: a rate of 100 gives downwind_miles_100.
        for (const NamedFigure& c : contourFigures(FalloutContour{}))
            out += "," + std::string(c.name) + "_" + json::number(float(rate));
    }
    for (const double dose : kPromptDoseRad) out += ",prompt_dose_miles_" + json::number(float(dose));
    for (const NamedFigure& s : scalarsOf(none)) out += "," + std::string(s.name);
    // The names come from the first scenario alone, so csvCells must give the same columns in the
    // same order for every row.
    if (!figures.empty()) out += csvNames(figures.front().fallout);
    out += "\n";
    for (const ScenarioFigures& f : figures) {
        // The cells must follow the header's order step by step: leading figures, contours by
        // rate, prompt doses, scalars, fallout cells. A change to one loop needs the same change
        // in its partner above.
        std::string row;
        for (const LeadingFigure& l : leadingOf(f)) row += (row.empty() ? "" : ",") + valueText(l, false);
        for (const FalloutContour& contour : f.effects.falloutContours) {
            for (const NamedFigure& c : contourFigures(contour)) row += "," + json::number(c.value);
        }
        for (const float miles : f.effects.promptDoseMiles) row += "," + json::number(miles);
        for (const NamedFigure& s : scalarsOf(f)) row += "," + json::number(s.value);
        row += csvCells(f.fallout);
        out += row + "\n";
    }
    return out;
}

}  // namespace

Report makeReport(const ReportRequest& request) {
    std::vector<ScenarioFigures> figures;
    for (const Scenario& scenario : request.scenarios) {
        EffectsOutcome computed = evaluateEffects(scenario);
        // The first fault ends the request with nothing but its message; scenarios already
        // computed are not reported.
        if (computed.fault != EffectsFault::None) return {{}, faultMessage(computed.fault)};
        // Has to run before the push below, which moves computed.result away.
        FalloutFigures fallout = falloutFigures(request.fallout, scenario, computed.result);
        figures.push_back({scenario, std::move(computed.result), std::move(fallout)});
    }
    switch (request.format) {
    case ReportFormat::Text:
        return textReport(figures, request.fallout);
    case ReportFormat::Json:
        return {jsonReport(figures), {}};
    case ReportFormat::Csv:
        return {csvReport(figures), {}};
    case ReportFormat::Svg: {
        std::vector<plume::PlumeScenario> plumes;
        std::vector<std::optional<PointMark>> points;
        for (const ScenarioFigures& f : figures) {
            plumes.push_back({f.scenario, f.effects});
            // One entry for each plume, with a mark or without, so that points[i] belongs to
            // plumes[i].
            points.push_back(pointMark(request.fallout, f.fallout));
        }
        return {plumeSvg(plumes, points), {}};
    }
    case ReportFormat::GeoJson:
        // A map has one ground zero, so only the first scenario is drawn; the list must not be
        // empty, or front() is undefined.
        return {plumeGeoJson(figures.front().scenario, figures.front().effects, request.groundZero,
                             pointMark(request.fallout, figures.front().fallout), request.mapDecimals),
                {}};
    case ReportFormat::Kml:
        return {plumeKml(figures.front().scenario, figures.front().effects, request.groundZero,
                         pointMark(request.fallout, figures.front().fallout), request.mapDecimals),
                {}};
    }
    // Reached only with a format outside the enumerators above; the report is then empty in both
    // parts.
    return {};
}

}  // namespace kestravo
