#include "assess/Answer.h"

#include <cmath>

#include "plume/Area.h"
#include "plume/FalloutPlace.h"
#include "model/Fallout.h"

namespace kestravo {

namespace {

using answer::Exit;
using answer::Number;
using answer::PlaceFigures;

// A crosswind this small is on the axis: a point of the map placed there
// keeps a rounding error of that order.
constexpr double kOnAxisMiles = 1e-6;

Number rateAtTime(double r1, double hours, double arrivalH) {
    if (hours < arrivalH) return std::nullopt;  // not yet arrived
    return fallout::rateAt(r1, hours).value;
}

// A latest exit: none when the budget is never reached.
Exit exitFigure(double r1, double startH, double budgetR) {
    const fallout::Exit exit = fallout::latestExit(r1, startH, budgetR);
    if (!exit.ok() || exit.unlimited()) return {};
    return {exit.hours, exit.extrapolated};
}

// The figures of one place for two H+1 rates r1 (the low and the high end of
// a band, or one rate twice; none for an end that does not exist).
PlaceFigures placeFigures(const FalloutRequest& request, std::array<Number, 2> r1, double arrivalH) {
    PlaceFigures f;
    for (std::size_t k = 0; k < 2; ++k) {
        if (!r1[k]) continue;
        if (request.timeHours) f.rateAtTime[k] = rateAtTime(*r1[k], *request.timeHours, arrivalH);
        double limitStart = fallout::stayStart(0, arrivalH);
        if (request.stay) {
            const fallout::PlaceStay stay =
                fallout::stayAt(*r1[k], arrivalH, request.stay->startHours, request.stay->endHours);
            f.stayStartH = stay.startHours;
            if (stay.dose.ok()) f.stayDose[k] = stay.dose.value;  // else past the laws' range: none
            limitStart = stay.startHours;
        }
        if (request.doseLimitR) f.stayLimit[k] = exitFigure(*r1[k], limitStart, *request.doseLimitR);
    }
    return f;
}

std::array<Number, 2> scaled(std::array<Number, 2> r1, double low, double high) {
    if (r1[0]) r1[0] = *r1[0] * low;
    if (r1[1]) r1[1] = *r1[1] * high;
    return r1;
}

// The place's figures bare and, when a shelter is given, inside it.
void placeAnswers(const FalloutRequest& request, std::array<Number, 2> r1, double arrivalH,
                  PlaceFigures& bare, PlaceFigures& sheltered) {
    bare = placeFigures(request, r1, arrivalH);
    sheltered = {};
    if (request.shelter)
        sheltered = placeFigures(request, scaled(r1, request.shelter->low, request.shelter->high), arrivalH);
}

void tipAnswer(const Question& question, const EffectsResult& effects, int i, TipAnswer& tip) {
    const FalloutRequest& request = question.fallout;
    const double r1 = kContourRates[i] * request.rateFactor();
    tip.arrivalH = fallout::arrivalHours(effects.falloutContours[std::size_t(i)].downwindMiles, effects,
                                         question.scenario.windMph);
    placeAnswers(request, {r1, r1}, tip.arrivalH, tip.bare, tip.sheltered);
}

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
    const std::optional<int> inner = plume::innermostHolding(effects.falloutContours, p.plane(), limit);
    const double factor = request.rateFactor();
    std::array<Number, 2> band{0.0, kContourRates[kContourCount - 1] * factor};
    if (inner) {
        band[0] = kContourRates[*inner] * factor;
        band[1] = *inner == 0 ? Number() : Number(kContourRates[*inner - 1] * factor);
    }
    a.bandLowRPerHr = band[0];
    a.bandHighRPerHr = band[1];
    if (std::fabs(p.crosswindMiles) <= kOnAxisMiles) {
        if (const auto rate = fallout::axisRate(effects.falloutContours, p.downwindMiles))
            a.axisEstimateRPerHr = *rate * factor;
    }
    a.arrivalH = fallout::arrivalHours(a.distanceMiles, effects, question.scenario.windMph);
    placeAnswers(request, band, a.arrivalH, a.bare, a.sheltered);
    return a;
}

bool pastItsRange(const answer::PlaceFigures& f) { return answer::extrapolated(f.stayLimit); }

}  // namespace

Caveats caveatsOf(const Answer& answer) {
    const FalloutRequest& request = answer.question.fallout;
    Caveats c;
    if (answer.fusionWarned) c.set(Caveat::FusionOverestimate);
    c.set(Caveat::OnePsiExcess);
    c.set(Caveat::IdealizedPattern);
    if (request.timeHours || request.stay || request.doseLimitR) c.set(Caveat::CompleteAtArrival);
    bool past = request.stay && std::isinf(request.stay->endHours);
    for (const TipAnswer& tip : answer.fallout.tips)
        past = past || pastItsRange(tip.bare) || pastItsRange(tip.sheltered);
    if (const auto& p = answer.fallout.point)
        past = past || pastItsRange(p->bare) || pastItsRange(p->sheltered);
    if (past) c.set(Caveat::DecayPastItsRange);
    return c;
}

void assessFallout(const Question& question, const EffectsResult& effects, FalloutAnswer& into) {
    for (int i = 0; i < kContourCount; ++i) tipAnswer(question, effects, i, into.tips[std::size_t(i)]);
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
    if (computed.fault != EffectsFault::None) return computed.fault;
    if (&into.question != &question) into.question = question;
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
