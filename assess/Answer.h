// The answer to a question: every figure of one scenario as a typed value,
// computed from the laws of model/ and the geometry of plume/. The effects
// the screens show, each fallout contour's tip with its figures over time
// and shelter, and the point's. Pure: nothing here names a figure, gives it
// a unit word or writes it; the writers of formats/ do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "assess/Question.h"
#include "model/Effects.h"
#include "model/Fallout.h"

namespace kestravo {

namespace answer {

// The figures of a place for one H+1 rate, each as the laws give it: with
// the side its truth lies on when the rate is a bound, and the part of it
// the laws cover. Those the question asks for.
struct RateFigures {
    fallout::Bounded r1;  // R/HR at H+1, the factors (and a shelter's transmission) applied
    std::optional<fallout::RateReading> atTime;
    std::optional<fallout::StayDose> stay;
    std::optional<fallout::When> exit;       // from the stay's start, or from 0 h without a stay
    std::optional<fallout::When> entry;      // for a stay of the question's length
    std::optional<fallout::When> rateBelow;  // the question's rate
};

// Outdoors and, when a shelter is given, in the best (the lowest
// transmission) and the worst of its class.
struct ShelteredFigures {
    RateFigures outdoors;
    std::optional<RateFigures> best, worst;
};

// A figure of a place as its writers give it: its value, or none for its
// kind's one reason; the side its truth lies on, or none when it has no
// bound on either side (and then no value); and whether it lies past the
// laws' 5000 h. A rate at a time has none before the fallout arrives; a
// stay's dose has none when the stay lies after the arrival and wholly
// before 0.5 h (a stay that ends by the arrival receives an exact 0). A
// time at infinity is kept: a latest exit whose budget is never reached,
// an entry that no time keeps within the budget.
struct Given {
    std::optional<double> value;
    std::optional<fallout::Bound> bound = fallout::Bound::Exact;
    bool extrapolated = false;
};
Given given(const fallout::RateReading& rate);
Given given(const fallout::StayDose& dose);
Given given(const fallout::When& time);
// The part of a stay's dose received by 5000 h, none with the dose itself.
std::optional<double> withinRange(const fallout::StayDose& dose);

}  // namespace answer

// At the downwind tip of one contour, the place on it that fallout reaches last.
struct TipAnswer {
    double arrivalH = 0;
    answer::ShelteredFigures figures;  // at the contour's rate
};

// At the question's point.
struct PointAnswer {
    plume::PlumePoint place;
    std::optional<plume::LonLat> at;  // given on the map
    double distanceMiles = 0;
    double arrivalH = 0;
    // The best estimate and the band's two ends, the factors applied
    // (plume::PlaceRate): above the innermost contour the estimate and the
    // band's high end are at least its rate, beyond the outermost the
    // estimate is at most its rate.
    std::optional<int> holding;  // the innermost contour holding the point
    answer::ShelteredFigures estimate, bandLow, bandHigh;
    // The rate at the hours of fallout::kDecayTableHours, at the estimate
    // and at the band's ends.
    using DecayTable = std::array<fallout::RateReading, fallout::kDecayTableHours.size()>;
    DecayTable decay, decayLow, decayHigh;
};

// What a reader of the figures must know about them, each when it applies.
enum class Caveat : std::uint8_t {
    FusionOverestimate,  // above 200 kilotons: the fallout is overestimated
    OnePsiExcess,        // the 1 psi distance is far beyond the manual's (every answer)
    IdealizedPattern,    // the contours are idealized patterns (every answer)
    CompleteAtArrival,   // figures over time take the fallout as complete at its arrival
    DecayPastItsRange,   // a figure carries the decay law past 5000 h
};
inline constexpr std::size_t kCaveatCount = 5;

struct Caveats {
    std::array<bool, kCaveatCount> applies{};
    bool operator[](Caveat c) const { return applies[std::size_t(c)]; }
    void set(Caveat c) { applies[std::size_t(c)] = true; }
};

struct FalloutAnswer {
    std::array<TipAnswer, kContourCount> tips;
    std::optional<PointAnswer> point;
};

struct Answer {
    Question question;
    EffectsResult effects;
    CraterFigures crater;
    FalloutAnswer fallout;
    // The ground each contour covers on the plane, in square miles, in the
    // effects' order: worked out in double from the contour's single
    // figures, and kept to their precision.
    std::array<float, kContourCount> areaSquareMiles{};
    bool fusionWarned = false;  // above 200 kilotons: the fallout is overestimated
    Caveats caveats;
};

// The caveats that apply to an answer whose other figures are computed.
Caveats caveatsOf(const Answer& answer);

// The fallout figures of a question whose effects are computed; the second
// writes them into `into`.
FalloutAnswer assessFallout(const Question& question, const EffectsResult& effects);
void assessFallout(const Question& question, const EffectsResult& effects, FalloutAnswer& into);

// Every figure of the question, or the first fault the laws met (the
// answer is then left as it was). `into` is reused, so that a stream of
// questions allocates nothing each; the question may be into.question.
EffectsFault assess(const Question& question, Answer& into);

}  // namespace kestravo
