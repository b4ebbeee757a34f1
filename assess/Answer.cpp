/*
 * Turns a question into its answer: the effects are computed first, and the fallout figures,
 * areas, warnings and caveats are then derived from them. At each contour's tip and at the
 * optional point, an arrival time and an H+1 rate are worked out, and the same set of time figures
 * is built outdoors and at both ends of the shelter's class. The caveats are read back from the
 * finished figures, so they come last. The given and withinRange functions stand apart from this
 * path and reduce a law's result to a value that may be absent.
 */
#include "assess/Answer.h"

#include <cmath>

#include "plume/Area.h"
#include "plume/FalloutPlace.h"
#include "model/Fallout.h"

namespace kestravo {

namespace {

// Each optional stays empty unless the request asks for it, so an empty figure here means not
// asked; a figure that was asked for but refused is present and carries its own refusal.
answer::RateFigures rateFigures(const FalloutRequest& request, fallout::Bounded r1, double arrivalH) {
    answer::RateFigures f;
    f.r1 = r1;
    if (request.timeHours) f.atTime = fallout::rateAtPlace(r1, arrivalH, *request.timeHours);
    if (request.stay)
        f.stay = fallout::stayDoseAt(r1, arrivalH, request.stay->startHours, request.stay->endHours);
    // The limit alone is enough for an exit, counted from the stay's start or from hour 0. An
    // entry needs a stay length as well, and a length without a limit yields nothing.
    if (request.doseLimitR) {
        f.exit =
            fallout::exitAt(r1, arrivalH, request.stay ? request.stay->startHours : 0, *request.doseLimitR);
        if (request.stayForHours)
            f.entry = fallout::earliestEntry(r1, arrivalH, *request.stayForHours, *request.doseLimitR);
    }
    if (request.rateBelowRPerHr)
        f.rateBelow = fallout::rateFallsBelow(r1, arrivalH, *request.rateBelowRPerHr);
    return f;
}

// r1 outdoors, with the factors applied, and in the shelter's class.
answer::ShelteredFigures shelteredFigures(const FalloutRequest& request, fallout::Bounded r1,
                                          double arrivalH) {
    answer::ShelteredFigures f;
    f.outdoors = rateFigures(request, r1, arrivalH);
    // The class's low transmission gives the best case and its high one the worst. Only the rate
    // is scaled; the arrival time is the same inside and outdoors.
    if (request.shelter) {
        f.best = rateFigures(request, fallout::scaledBy(r1, request.shelter->low), arrivalH);
        f.worst = rateFigures(request, fallout::scaledBy(r1, request.shelter->high), arrivalH);
    }
    return f;
}

void tipAnswer(const Question& question, const EffectsResult& effects, int i, TipAnswer& tip) {
    const FalloutRequest& request = question.fallout;
    // The index i must mean the same contour in kContourRates and in the effects. For a rate of
    // 100 and a factor of 0.7, r1 is 70, while the arrival still comes from the unscaled contour's
    // distance.
    const double r1 = kContourRates[i] * request.rateFactor();
    tip.arrivalH = fallout::arrivalHours(effects.falloutContours[std::size_t(i)].downwindMiles, effects,
                                         question.scenario.windMph);
    tip.figures = shelteredFigures(request, {r1}, tip.arrivalH);
}

// The request must hold a point, since it is dereferenced unchecked; assessFallout tests for it
// before calling.
PointAnswer pointAnswer(const Question& question, const EffectsResult& effects) {
    const FalloutRequest& request = question.fallout;
    const FalloutRequest::Point& point = *request.point;
    const plume::PlumePoint& p = point.plume;
    PointAnswer a;
    a.place = p;
    a.at = point.at;
    a.distanceMiles = p.distanceMiles();
    // On the map the contours stop short of the antipode, as the map draws them.
    const double limit = point.at ? plume::mapLimitMiles() : -1;
    const double factor = request.rateFactor();
    a.arrivalH = fallout::arrivalHours(a.distanceMiles, effects, question.scenario.windMph);
    const plume::PlaceRate rate = plume::placeRate(effects.falloutContours, p.plane(), limit);
    a.holding = rate.holding;
    // The place is looked up among the effects' contours, which don't include the request's
    // factor, so the factor is applied to the three results afterwards, once each.
    const fallout::Bounded estimate = fallout::scaledBy(rate.estimate, factor);
    const fallout::Bounded low = fallout::scaledBy(rate.band[0], factor);
    const fallout::Bounded high = fallout::scaledBy(rate.band[1], factor);
    a.estimate = shelteredFigures(request, estimate, a.arrivalH);
    a.bandLow = shelteredFigures(request, low, a.arrivalH);
    a.bandHigh = shelteredFigures(request, high, a.arrivalH);
    // The decay tables take the outdoor rates, without a shelter's transmission.
    a.decay = fallout::decayTable(estimate, a.arrivalH);
    a.decayLow = fallout::decayTable(low, a.arrivalH);
    a.decayHigh = fallout::decayTable(high, a.arrivalH);
    return a;
}

// Whether any figure of a rate lies past the laws' 5000 hours.
bool pastItsRange(const answer::RateFigures& f) {
    // A refused time doesn't count as late, whatever its extrapolated flag says.
    const auto late = [](const std::optional<fallout::When>& w) { return w && w->ok() && w->extrapolated; };
    return (f.stay && f.stay->given() && f.stay->extrapolated) || (f.atTime && f.atTime->extrapolated) ||
           late(f.exit) || late(f.entry) || late(f.rateBelow);
}
bool pastItsRange(const answer::ShelteredFigures& f) {
    return pastItsRange(f.outdoors) || (f.best && pastItsRange(*f.best)) ||
           (f.worst && pastItsRange(*f.worst));
}

}  // namespace

namespace answer {

Given given(const fallout::RateReading& r) {
    if (r.cover != fallout::Cover::Whole) return {std::nullopt, r.rate.bound, false};
    return {r.rate.value, r.rate.bound, r.extrapolated};
}

Given given(const fallout::StayDose& d) {
    if (!d.given()) return {std::nullopt, d.dose.bound, false};
    // Before the arrival the dose is exactly zero even when the rate is only a bound, so the
    // dose's own bound is dropped.
    if (d.cover == fallout::Cover::BeforeArrival) return {0.0, fallout::Bound::Exact, false};
    return {d.dose.value, d.dose.bound, d.extrapolated};
}

Given given(const fallout::When& w) {
    if (w.refusal == fallout::Refusal::Unbounded) return {std::nullopt, std::nullopt, false};
    if (!w.ok()) return {std::nullopt, w.hours.bound, true};  // a budget, a stay or a rate not above 0
    return {w.hours.value, w.hours.bound, w.extrapolated};
}

// Makes the same tests in the same order as given does for a dose, so the two agree on when there
// is no value and when it is 0.
std::optional<double> withinRange(const fallout::StayDose& d) {
    if (!d.given()) return std::nullopt;
    return d.cover == fallout::Cover::BeforeArrival ? 0.0 : d.withinRangeR;
}

}  // namespace answer

// The question, fusionWarned and the fallout figures must already be filled in, because they
// decide which caveats are set.
Caveats caveatsOf(const Answer& answer) {
    const FalloutRequest& request = answer.question.fallout;
    Caveats c;
    if (answer.fusionWarned) c.set(Caveat::FusionOverestimate);
    c.set(Caveat::OnePsiExcess);
    c.set(Caveat::IdealizedPattern);
    // Every figure over time rests on the decay laws: the rate at a time, a
    // stay's dose, an exit or entry, the fall below a rate, a point's decay table.
    if (request.timeHours || request.stay || request.doseLimitR || request.rateBelowRPerHr || request.point)
        c.set(Caveat::CompleteAtArrival);
    // A stay without end runs past 5000 hours by itself, so this holds even if no single figure is
    // flagged.
    bool past = request.stay && std::isinf(request.stay->endHours);
    for (const TipAnswer& tip : answer.fallout.tips) past = past || pastItsRange(tip.figures);
    if (const auto& p = answer.fallout.point)
        past = past || pastItsRange(p->estimate) || pastItsRange(p->bandLow) || pastItsRange(p->bandHigh);
    if (past) c.set(Caveat::DecayPastItsRange);
    return c;
}

void assessFallout(const Question& question, const EffectsResult& effects, FalloutAnswer& into) {
    for (int i = 0; i < kContourCount; ++i) tipAnswer(question, effects, i, into.tips[std::size_t(i)]);
    // The answer may be reused: without the reset, a question that has no point would keep the
    // point of the one before it.
    into.point.reset();
    if (question.fallout.point) into.point = pointAnswer(question, effects);
}

FalloutAnswer assessFallout(const Question& question, const EffectsResult& effects) {
    FalloutAnswer f;
    assessFallout(question, effects, f);
    return f;
}

EffectsFault assess(const Question& question, Answer& into) {
    EffectsOutcome computed = evaluateEffects(question.scenario);
    // Nothing in the answer has been written yet, which is what leaves it untouched on a fault.
    if (computed.fault != EffectsFault::None) return computed.fault;
    // When the caller passes the answer's own question, there is nothing to copy.
    if (&into.question != &question) into.question = question;
    // The result is moved from here, so the steps below must read into.effects.
    into.effects = std::move(computed.result);
    into.crater = craterFigures(question.scenario.yieldKt);
    assessFallout(into.question, into.effects, into.fallout);
    for (int i = 0; i < kContourCount; ++i)
        into.areaSquareMiles[std::size_t(i)] =
            float(plume::contourAreaSquareMiles(into.effects.falloutContours[std::size_t(i)]));
    into.fusionWarned = judgeYield(question.scenario.yieldKt) == YieldVerdict::Warned;
    into.caveats = caveatsOf(into);
    return EffectsFault::None;
}

}  // namespace kestravo
