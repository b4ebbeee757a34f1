/*
 * Converts the model's internal answer into the public one. assess has the question judged, has
 * the answer computed through assessJudged, and then copies the result outwards layer by layer:
 * bounds into figures, figures into rate figures, those into places, and places into the point.
 * Readings, doses and times go through answer::given first, so the public figures follow the same
 * rule as the reports. What is absent inside stays an empty optional outside, and refusals and
 * model faults leave as Error.
 */
#include "kestravo/Answer.h"

#include <string>

#include "api/Convert.h"
#include "api/Judged.h"

namespace kestravo::api {

namespace {

// Exact breaks out to the last return instead of returning in its case, so the function still has
// a result on each path without a default label.
Bound boundOf(fallout::Bound bound) {
    switch (bound) {
    case fallout::Bound::AtLeast:
        return Bound::AtLeast;
    case fallout::Bound::AtMost:
        return Bound::AtMost;
    case fallout::Bound::Before:
        return Bound::Before;
    case fallout::Bound::After:
        return Bound::After;
    case fallout::Bound::Exact:
        break;
    }
    return Bound::Exact;
}

Bounded boundedOf(fallout::Bounded b) { return {b.value, boundOf(b.bound)}; }

// A figure as the reports give it (answer::given), with its bound; none
// where the reports have null, or where it has no bound.
std::optional<Bounded> figureOf(const answer::Given& g) {
    if (!g.value || !g.bound) return std::nullopt;
    return Bounded{*g.value, boundOf(*g.bound)};
}

// The extrapolated flag is copied even when figureOf finds nothing to show, so a set flag does not
// mean that there is a figure.
RateAt rateAtOf(const fallout::RateReading& r) {
    const answer::Given g = answer::given(r);
    return {figureOf(g), g.extrapolated};
}

StayDose stayDoseOf(const fallout::StayDose& d) {
    const answer::Given g = answer::given(d);
    // The braces fill StayDose by position: a member added or moved in the public struct must be
    // added or moved here too.
    return {figureOf(g), d.fromHours, d.cover == fallout::Cover::FromHalfHour, g.extrapolated,
            answer::withinRange(d)};
}

// Absence has two levels here. An empty result means that the model had no time at all; a Time
// whose figure is empty means that it had one which the reports give as null or without a bound.
std::optional<Time> timeOf(const std::optional<fallout::When>& w) {
    if (!w) return std::nullopt;
    const answer::Given g = answer::given(*w);
    return Time{figureOf(g), g.extrapolated};
}

RateFigures rateFiguresOf(const answer::RateFigures& f) {
    RateFigures out;
    out.rateAt1hRPerHr = boundedOf(f.r1);
    if (f.atTime) out.atTime = rateAtOf(*f.atTime);
    if (f.stay) out.stay = stayDoseOf(*f.stay);
    out.stayLimit = timeOf(f.exit);
    out.entry = timeOf(f.entry);
    out.rateBelow = timeOf(f.rateBelow);
    return out;
}

PlaceFigures placeOf(const answer::ShelteredFigures& f) {
    PlaceFigures out;
    out.outdoors = rateFiguresOf(f.outdoors);
    if (f.best) out.shelteredBest = rateFiguresOf(*f.best);
    if (f.worst) out.shelteredWorst = rateFiguresOf(*f.worst);
    return out;
}

Point pointOf(const PointAnswer& p) {
    Point point;
    point.downwindMiles = p.place.downwindMiles;
    point.crosswindMiles = p.place.crosswindMiles;
    if (p.at) {
        point.latitudeDeg = p.at->lat;
        point.longitudeDeg = p.at->lon;
    }
    point.distanceMiles = p.distanceMiles;
    point.arrivalH = p.arrivalH;
    point.holdingContour = p.holding;
    point.estimate = placeOf(p.estimate);
    point.bandLow = placeOf(p.bandLow);
    point.bandHigh = placeOf(p.bandHigh);
    // The loop below runs over the model's table but writes into the public array, so a table
    // grown by one row has to stop the build, not write past the end.
    static_assert(kDecayRowCount == int(fallout::kDecayTableHours.size()));
    for (std::size_t k = 0; k < fallout::kDecayTableHours.size(); ++k)
        point.decay[k] = {fallout::kDecayTableHours[k], rateAtOf(p.decay[k]), rateAtOf(p.decayLow[k]),
                          rateAtOf(p.decayHigh[k])};
    return point;
}

}  // namespace

void assessJudged(const kestravo::Question& question, kestravo::Answer& into) {
    // The fault is reported under the yield, with the judged value in the text: a yield of 20
    // gives "yield_kt 20: " and then the fault's own message.
    if (const EffectsFault fault = kestravo::assess(question, into); fault != EffectsFault::None)
        throw Error(std::string("yield_kt ") + valueText(question.scenario.yieldKt) + ": " +
                    faultMessage(fault));
}

Answer assess(const Question& question) {
    kestravo::Answer inner;
    assessJudged(judged(question), inner);
    Answer out;
    // The caller's question is returned as it was asked; the figures below come from
    // inner.question, which holds the judged values, so the two can differ by the rounding to
    // single precision.
    out.question = question;
    out.effects = effectsOf(inner.question.scenario, inner.effects, inner.crater);
    const FalloutRequest& request = inner.question.fallout;
    out.fissionFraction = request.fissionFraction;
    out.terrainFactor = request.terrainFactor;
    for (int i = 0; i < kContourCount; ++i) out.contourAreaSquareMiles[i] = inner.areaSquareMiles[i];
    for (int i = 0; i < kContourCount; ++i) {
        const TipAnswer& tip = inner.fallout.tips[i];
        out.tips[i] = {tip.arrivalH, placeOf(tip.figures)};
    }
    if (request.shelter)
        out.shelter = Shelter{request.shelterName, request.shelter->low, request.shelter->high};
    if (const auto& p = inner.fallout.point) out.point = pointOf(*p);
    out.fusionWarning = inner.fusionWarned;
    return out;
}

}  // namespace kestravo::api
