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

namespace kestravo {

namespace answer {

using Number = std::optional<double>;  // none: see each figure's meaning
using Pair = std::array<Number, 2>;    // the low and the high end

// A latest exit from a place holding a dose budget: none when the budget is
// never reached (an open end, not a safe stay: the place's dose stays below
// the budget for as long as the laws run).
struct Exit {
    Number hours;
    bool extrapolated = false;  // the decay law carried past its 5000 hours
};
using ExitPair = std::array<Exit, 2>;
inline bool extrapolated(const ExitPair& p) { return p[0].extrapolated || p[1].extrapolated; }

// The figures of one place over time for a band of H+1 rates [low, high]
// (one rate twice at a contour's tip).
struct PlaceFigures {
    Pair rateAtTime;  // R/hr at the question's time; none: not yet arrived
    Pair stayDose;    // rad over the stay; none: the stay lies past the laws' range
    ExitPair stayLimit;
    Number stayStartH;  // when the stay starts there: its start, or the arrival if later
};

}  // namespace answer

// At the downwind tip of one contour, the place on it that fallout reaches last.
struct TipAnswer {
    double arrivalH = 0;
    answer::PlaceFigures bare;       // the rate at one hour's one rate twice
    answer::PlaceFigures sheltered;  // with the shelter's transmission band
};

// At the question's point.
struct PointAnswer {
    plume::PlumePoint place;
    std::optional<plume::LonLat> at;  // given on the map
    double distanceMiles = 0;
    // The H+1 rates of the band the point lies in: the innermost contour
    // holding it and the next one in; high is none inside the innermost.
    answer::Number bandLowRPerHr, bandHighRPerHr;
    answer::Number axisEstimateRPerHr;  // on the axis only, by the contours' interpolation
    double arrivalH = 0;
    answer::PlaceFigures bare, sheltered;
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
