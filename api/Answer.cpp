#include "kestravo/Answer.h"

#include <string>

#include "api/Convert.h"
#include "api/Judged.h"

namespace kestravo::api {

namespace {

PlaceFigures placeOf(const answer::PlaceFigures& p) {
    PlaceFigures out;
    out.rateAtTimeRPerHr = p.rateAtTime;
    out.stayDoseRad = p.stayDose;
    for (int end = 0; end < 2; ++end)
        out.stayLimit[end] = {p.stayLimit[end].hours, p.stayLimit[end].extrapolated};
    out.stayStartH = p.stayStartH;
    return out;
}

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
        out.tips[i] = {tip.arrivalH, placeOf(tip.bare), placeOf(tip.sheltered)};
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
        point.bandLowRPerHr = p->bandLowRPerHr;
        point.bandHighRPerHr = p->bandHighRPerHr;
        point.axisEstimateRPerHr = p->axisEstimateRPerHr;
        point.arrivalH = p->arrivalH;
        point.bare = placeOf(p->bare);
        point.sheltered = placeOf(p->sheltered);
        out.point = point;
    }
    out.fusionWarning = inner.fusionWarned;
    return out;
}

}  // namespace kestravo::api
