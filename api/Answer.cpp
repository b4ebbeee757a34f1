#include "kestravo/Answer.h"

#include <cmath>
#include <string>

#include "api/Convert.h"
#include "api/Judged.h"

namespace kestravo::api {

namespace {

Number rateOf(const std::optional<fallout::RateReading>& r) {
    if (!r || r->cover != fallout::Cover::Whole) return std::nullopt;  // not yet arrived
    return r->rate.value;
}
Number doseOf(const std::optional<fallout::StayDose>& d) {
    if (!d || !d->given()) return std::nullopt;  // not covered by the laws
    return d->cover == fallout::Cover::BeforeArrival ? 0.0 : d->dose.value;
}
Exit exitOf(const std::optional<fallout::When>& w) {
    if (!w || !w->ok() || w->unlimited()) return {std::nullopt, w && w->extrapolated};
    return {w->hours.value, w->extrapolated};
}

// A place's figures for the two ends of a band, or one rate twice; the
// high end of an open band has none.
PlaceFigures placeOf(const answer::RateFigures& low, const answer::RateFigures* high) {
    PlaceFigures out;
    out.rateAtTimeRPerHr = {rateOf(low.atTime), high ? rateOf(high->atTime) : Number()};
    out.stayDoseRad = {doseOf(low.stay), high ? doseOf(high->stay) : Number()};
    out.stayLimit = {exitOf(low.exit), high ? exitOf(high->exit) : Exit{}};
    if (low.stay) out.stayStartH = low.stay->fromHours;
    return out;
}

const answer::RateFigures* openEnd(const answer::RateFigures& high) {
    return high.r1.bound == fallout::Bound::AtLeast ? nullptr : &high;
}

// A crosswind this small is on the axis.
constexpr double kOnAxisMiles = 1e-6;

}  // namespace

void assessJudged(const kestravo::Question& question, kestravo::Answer& into) {
    if (const EffectsFault fault = kestravo::assess(question, into); fault != EffectsFault::None)
        throw Error(std::string("yield_kt ") + valueText(question.scenario.yieldKt) + ": " +
                    faultMessage(fault));
}

Answer assess(const Question& question) {
    kestravo::Answer inner;
    assessJudged(judged(question), inner);
    Answer out;
    out.question = question;
    out.effects = effectsOf(inner.question.scenario, inner.effects, inner.crater);
    const FalloutRequest& request = inner.question.fallout;
    out.fissionFraction = request.fissionFraction;
    out.terrainFactor = request.terrainFactor;
    for (int i = 0; i < kContourCount; ++i) out.contourAreaSquareMiles[i] = inner.areaSquareMiles[i];
    for (int i = 0; i < kContourCount; ++i) {
        const TipAnswer& tip = inner.fallout.tips[i];
        const answer::ShelteredFigures& f = tip.figures;
        out.tips[i] = {tip.arrivalH, placeOf(f.outdoors, &f.outdoors),
                       f.best ? placeOf(*f.best, &*f.worst) : PlaceFigures{}};
    }
    if (request.shelter)
        out.shelter = Shelter{request.shelterName, request.shelter->low, request.shelter->high};
    if (const auto& p = inner.fallout.point) {
        Point point;
        point.downwindMiles = p->place.downwindMiles;
        point.crosswindMiles = p->place.crosswindMiles;
        if (p->at) {
            point.latitudeDeg = p->at->lat;
            point.longitudeDeg = p->at->lon;
        }
        point.distanceMiles = p->distanceMiles;
        point.bandLowRPerHr = p->bandLow.outdoors.r1.value;
        if (openEnd(p->bandHigh.outdoors)) point.bandHighRPerHr = p->bandHigh.outdoors.r1.value;
        const fallout::Bounded estimate = p->estimate.outdoors.r1;
        if (std::fabs(p->place.crosswindMiles) <= kOnAxisMiles && estimate.bound == fallout::Bound::Exact &&
            p->holding)
            point.axisEstimateRPerHr = estimate.value;
        point.arrivalH = p->arrivalH;
        point.bare = placeOf(p->bandLow.outdoors, openEnd(p->bandHigh.outdoors));
        if (p->bandLow.best) point.sheltered = placeOf(*p->bandLow.best, openEnd(*p->bandHigh.worst));
        out.point = point;
    }
    out.fusionWarning = inner.fusionWarned;
    return out;
}

}  // namespace kestravo::api
