/*
 * Computes the fallout figures that a request asks for and writes them as JSON members or CSV
 * columns. falloutFigures gathers named members into groups: the request's own settings, the
 * shelter, the tip of each contour and the chosen point. Tips and point share placeFigures, which
 * works on a low and a high H+1 rate side by side, and a missing number stands for a figure that
 * does not exist. The writers then walk these groups without computing anything, so JSON and CSV
 * show the same figures.
 */
#include "report/FalloutReport.h"

#include <cmath>
#include <cstdio>

#include "report/Json.h"
#include "plume/FalloutPlace.h"
#include "model/Fallout.h"

namespace kestravo {

namespace {

using fallout_figures::Member;
using fallout_figures::Number;
using fallout_figures::Pair;

// A crosswind this small is on the axis: a point of the map placed there
// keeps a rounding error of that order.
constexpr double kOnAxisMiles = 1e-6;

Number rateAtTime(double r1, double hours, double arrivalH) {
    // At the very hour of arrival the rate is given; one moment before, there is none.
    if (hours < arrivalH) return std::nullopt;  // not yet arrived
    return fallout::rateAt(r1, hours).value;
}

// A latest exit: none when the budget is never reached.
struct ExitFigure {
    Number hours;
    bool extrapolated = false;
};
// Both a failed calculation and a budget that lasts for ever come back as no hours, so the two
// look the same in the output.
ExitFigure exitFigure(double r1, double startH, double budgetR) {
    const fallout::Exit exit = fallout::latestExit(r1, startH, budgetR);
    if (!exit.ok() || exit.unlimited()) return {};
    return {exit.hours, exit.extrapolated};
}

Member numberMember(std::string name, Number value, bool extrapolated = false) {
    return {std::move(name), value, extrapolated};
}

// One flag serves both exits: it is set as soon as either of them is extrapolated.
Member pairMember(std::string name, const std::array<ExitFigure, 2>& exits) {
    return {std::move(name), Pair{exits[0].hours, exits[1].hours},
            exits[0].extrapolated || exits[1].extrapolated};
}

// The figures of one place for H+1 rates r1 (the low then the high end of a
// band, or one rate twice), in the order of the members named by `names`.
struct PlaceFigures {
    // Index 0 belongs to the low rate and index 1 to the high one. For exits the index follows the
    // rate too, not the size of the hour.
    std::array<Number, 2> rate, dose;
    std::array<ExitFigure, 2> exit;
    Number stayStart;
};

// Works out each end of the band on its own. An end without a rate, such as the open top inside
// the innermost contour, leaves its figures empty.
PlaceFigures placeFigures(const FalloutRequest& request, std::array<Number, 2> r1, double arrivalH) {
    PlaceFigures f;
    for (std::size_t k = 0; k < 2; ++k) {
        if (!r1[k]) continue;
        if (request.timeHours) f.rate[k] = rateAtTime(*r1[k], *request.timeHours, arrivalH);
        // Without a stay, the dose budget counts from the earliest start the arrival allows. With
        // one, it counts from that stay's start at this place, so the stay has to be worked out
        // before the limit.
        double limitStart = fallout::stayStart(0, arrivalH);
        if (request.stay) {
            const fallout::PlaceStay stay =
                fallout::stayAt(*r1[k], arrivalH, request.stay->startHours, request.stay->endHours);
            f.stayStart = stay.startHours;
            f.dose[k] = stay.dose.value;
            limitStart = stay.startHours;
        }
        if (request.doseLimitR) f.exit[k] = exitFigure(*r1[k], limitStart, *request.doseLimitR);
    }
    return f;
}

// Pairs the low rate with the low transmission and the high rate with the high one, which gives
// the widest band: 100 to 300 behind 0.1 to 0.2 becomes 10 to 60. A missing end stays missing.
std::array<Number, 2> scaled(std::array<Number, 2> r1, double low, double high) {
    if (r1[0]) r1[0] = *r1[0] * low;
    if (r1[1]) r1[1] = *r1[1] * high;
    return r1;
}

std::vector<Member> tipMembers(const FalloutRequest& request, const Scenario& scenario,
                               const EffectsResult& effects, int i) {
    const double r1 = kContourRates[i] * request.rateFactor();
    const double arrival = fallout::arrivalHours(effects.falloutContours[std::size_t(i)].downwindMiles,
                                                 effects, scenario.windMph);
    // A tip has one known rate, passed as both ends, so the two results are equal and index 0 is
    // enough below.
    const PlaceFigures bare = placeFigures(request, {r1, r1}, arrival);
    std::vector<Member> m{numberMember("tip_arrival_h", arrival)};
    if (request.timeHours) m.push_back(numberMember("tip_rate_at_time_r_per_hr", bare.rate[0]));
    if (request.stay) {
        m.push_back(numberMember("tip_stay_start_h", bare.stayStart));
        m.push_back(numberMember("tip_stay_dose_r", bare.dose[0]));
    }
    if (request.doseLimitR)
        m.push_back(numberMember("tip_stay_limit_h", bare.exit[0].hours, bare.exit[0].extrapolated));
    if (request.shelter) {
        // The shelter's range of transmission splits the single rate in two, which is why the
        // sheltered figures are pairs while the bare ones are single numbers.
        const PlaceFigures in =
            placeFigures(request, scaled({r1, r1}, request.shelter->low, request.shelter->high), arrival);
        if (request.stay) m.push_back({"tip_stay_dose_sheltered_r", Pair{in.dose[0], in.dose[1]}});
        if (request.doseLimitR) m.push_back(pairMember("tip_stay_limit_sheltered_h", in.exit));
    }
    return m;
}

std::vector<Member> pointMembers(const FalloutRequest& request, const Scenario& scenario,
                                 const EffectsResult& effects) {
    const FalloutRequest::Point& point = *request.point;
    const plume::PlumePoint& p = point.plume;
    std::vector<Member> m{
        numberMember("downwind_miles", p.downwindMiles),
        numberMember("crosswind_miles", p.crosswindMiles),
        numberMember("distance_miles", p.distanceMiles()),
    };
    if (point.at) {
        m.push_back(numberMember("lat", point.at->lat));
        m.push_back(numberMember("lon", point.at->lon));
    }
    // On the map the contours stop short of the antipode, as the map draws them.
    const double limit = point.at ? plume::mapLimitMiles() : -1;
    const std::optional<int> inner = plume::innermostHolding(effects.falloutContours, p.plane(), limit);
    const double factor = request.rateFactor();
    // The band for a point that no contour holds: from zero up to the rate of the outermost
    // contour.
    std::array<Number, 2> band{0.0, kContourRates[kContourCount - 1] * factor};
    if (inner) {
        band[0] = kContourRates[*inner] * factor;
        // Contours are numbered from the inside out, with the rates falling. A point held by
        // contour 2 but not by 1 lies between the rates of 2 and 1; inside contour 0 nothing
        // bounds the rate from above. The factor scales the rates, not the contours' shapes.
        band[1] = *inner == 0 ? Number() : Number(kContourRates[*inner - 1] * factor);
    }
    m.push_back(numberMember("band_low_r_per_hr", band[0]));
    m.push_back(numberMember("band_high_r_per_hr", band[1]));
    Number axis;
    if (std::fabs(p.crosswindMiles) <= kOnAxisMiles) {
        if (const auto rate = fallout::axisRate(effects.falloutContours, p.downwindMiles))
            axis = *rate * factor;
    }
    // Added even when there is no estimate, so that the set of members, and with it the CSV
    // columns, does not depend on where the point lies.
    m.push_back(numberMember("axis_estimate_r_per_hr", axis));
    // Uses the distance from ground zero, not the miles downwind, so a point off the axis is
    // reached later than its downwind distance alone would suggest.
    const double arrival = fallout::arrivalHours(p.distanceMiles(), effects, scenario.windMph);
    m.push_back(numberMember("arrival_h", arrival));

    // The word goes into the middle of the name, before the unit: "stay_dose_r" becomes
    // "stay_dose_sheltered_r".
    const auto addPlace = [&](const PlaceFigures& f, std::string_view sheltered) {
        const std::string s(sheltered);
        if (request.timeHours) m.push_back({"rate_at_time" + s + "_r_per_hr", Pair{f.rate[0], f.rate[1]}});
        if (request.stay) m.push_back({"stay_dose" + s + "_r", Pair{f.dose[0], f.dose[1]}});
        if (request.doseLimitR) m.push_back(pairMember("stay_limit" + s + "_h", f.exit));
    };
    const PlaceFigures bare = placeFigures(request, band, arrival);
    // Written once, outside addPlace, since a shelter changes the rate and not the time of
    // arrival.
    if (request.stay) m.push_back(numberMember("stay_start_h", bare.stayStart));
    addPlace(bare, "");
    if (request.shelter)
        addPlace(placeFigures(request, scaled(band, request.shelter->low, request.shelter->high), arrival),
                 "_sheltered");
    return m;
}

// ---------------------------------------------------------------------------
// Writing

std::string numberText(const Number& n) { return n ? json::number(float(*n)) : "null"; }

std::string jsonValue(const Member& m) {
    if (const auto* n = std::get_if<Number>(&m.value)) return numberText(*n);
    if (const auto* p = std::get_if<Pair>(&m.value))
        return "[" + numberText((*p)[0]) + ", " + numberText((*p)[1]) + "]";
    return json::string(std::get<std::string>(m.value));
}

std::string jsonMembers(const std::vector<Member>& members, std::string_view separator) {
    std::string out;
    for (const Member& m : members)
        out += std::string(out.empty() ? "" : separator) + json::string(m.name) + ": " + jsonValue(m);
    return out;
}

// A CSV cell: a number, or empty for none; a word as it is.
std::string csvText(const Number& n) { return n && std::isfinite(*n) ? json::number(float(*n)) : ""; }

// Each member as its columns: a pair as two, `_low` and `_high`, before the
// suffix.
void csvColumns(const std::vector<Member>& members, std::string_view prefix, std::string_view suffix,
                std::string& names, std::string& cells) {
    // Extends names and cells together, which keeps each value under its heading. Both pieces
    // begin with a comma, so they can be appended to a row that already has columns.
    const auto column = [&](const std::string& name, std::string cell) {
        names += "," + std::string(prefix) + name + std::string(suffix);
        cells += "," + cell;
    };
    for (const Member& m : members) {
        if (const auto* n = std::get_if<Number>(&m.value)) {
            column(m.name, csvText(*n));
        } else if (const auto* p = std::get_if<Pair>(&m.value)) {
            // With the prefix "point_", the pair "stay_dose_r" gives the columns
            // "point_stay_dose_r_low" and "point_stay_dose_r_high".
            column(m.name + "_low", csvText((*p)[0]));
            column(m.name + "_high", csvText((*p)[1]));
        } else {
            column(m.name, std::get<std::string>(m.value));
        }
    }
}

// Fixes the order of the columns. The prefixes and the contour rate as suffix keep names apart
// that occur in several groups, such as the members repeated for each tip. The rate in the suffix
// is the contour's own, without the fission and terrain factors.
void csvAll(const FalloutFigures& f, std::string& names, std::string& cells) {
    csvColumns(f.top, "", "", names, cells);
    csvColumns(f.shelter, "shelter_", "", names, cells);
    for (int i = 0; i < kContourCount; ++i)
        csvColumns(f.tips[std::size_t(i)], "", "_" + std::to_string(kContourRates[i]), names, cells);
    csvColumns(f.point, "point_", "", names, cells);
}

}  // namespace

// Which members exist depends on the request and not on the yield, so the header made for one
// scenario of a sweep fits the rows of the others.
FalloutFigures falloutFigures(const FalloutRequest& request, const Scenario& scenario,
                              const EffectsResult& effects) {
    FalloutFigures f;
    f.top.push_back(numberMember("fission_fraction", request.fissionFraction));
    f.top.push_back(numberMember("terrain_factor", request.terrainFactor));
    if (request.timeHours) f.top.push_back(numberMember("time_h", request.timeHours));
    if (request.stay) {
        // This is the start as asked for; the tips and the point carry their own start, which
        // takes the arrival into account.
        f.top.push_back(numberMember("stay_start_h", request.stay->startHours));
        f.top.push_back(numberMember("stay_end_h", request.stay->endHours));  // infinite: null
    }
    if (request.doseLimitR) f.top.push_back(numberMember("dose_limit_r", request.doseLimitR));
    if (request.shelter) {
        f.shelter.push_back({"name", request.shelterName});
        f.shelter.push_back({"transmission", Pair{request.shelter->low, request.shelter->high}});
    }
    for (int i = 0; i < kContourCount; ++i)
        f.tips[std::size_t(i)] = tipMembers(request, scenario, effects, i);
    if (request.point) f.point = pointMembers(request, scenario, effects);
    return f;
}

// Begins with a separator, so the text has to follow at least one member inside an open JSON
// object.
std::string jsonTipMembers(const FalloutFigures& figures, int contour) {
    return ", " + jsonMembers(figures.tips[std::size_t(contour)], ", ");
}

std::string jsonTopMembers(const FalloutFigures& figures, std::string_view indent) {
    const std::string next = ",\n" + std::string(indent);
    std::string out = next + jsonMembers(figures.top, next);
    // An empty group means that the option was not given, and its object is then left out
    // altogether.
    if (!figures.shelter.empty()) out += next + "\"shelter\": {" + jsonMembers(figures.shelter, ", ") + "}";
    if (!figures.point.empty()) out += next + "\"point\": {" + jsonMembers(figures.point, ", ") + "}";
    return out;
}

// Runs the same walk as csvCells and drops the cells, so the header and the rows cannot differ in
// order.
std::string csvNames(const FalloutFigures& figures) {
    std::string names, cells;
    csvAll(figures, names, cells);
    return names;
}

std::string csvCells(const FalloutFigures& figures) {
    std::string names, cells;
    csvAll(figures, names, cells);
    return cells;
}

std::string falloutTextPage(const FalloutRequest&, const Scenario&, const EffectsResult&) { return ""; }

}  // namespace kestravo
