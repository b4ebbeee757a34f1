// The effects model: every figure the report screens show, as closed-form
// scaling laws of the yield (and, for the fallout contours, the windspeed).
// Pure arithmetic: nothing here draws, reads a key or ends the program.
#pragma once

#include <array>
#include <string>

#include "model/Scenario.h"

namespace kestravo {

// One idealized dose-rate contour, in miles.
struct FalloutContour {
    float downwindMiles = 0;  // downwind extent
    float widthMiles = 0;     // greatest crosswind width
    float gzWidthMiles = 0;   // width at ground zero (the upwind part)
};

inline constexpr int kContourCount = 8;
// The dose rate of each contour, in R/HR at one hour, in the order of
// falloutContours (highest first).
inline constexpr int kContourRates[kContourCount] = {3000, 1000, 300, 100, 30, 10, 3, 1};

inline constexpr int kPromptDoseLevels = 12;
// The prompt dose levels in rad, in the order of promptDoseMiles (highest
// first). The lowest, one millirad, is the single-precision 0.001
// (0.0010000000474974513).
inline constexpr double kPromptDoseRad[kPromptDoseLevels] = {
    18000, 10000, 3000, 1000, 600, 450, 300, 125, 100, 10, 1, double(0.001f),
};

struct EffectsResult {
    float displayYield = 0;     // the yield in the unit of yieldUnitText
    std::string yieldUnitText;  // " KILOTONS" or " MEGATONS"
    float windFactor = 0;       // applied to every contour dimension
    std::array<FalloutContour, kContourCount> falloutContours{};
    float fireballRadiusFt = 0;
    float casualtyRadiusMiles = 0;
    float noLocalFalloutHeightFt = 0;
    float breakawayRadiusAirFt = 0;
    float breakawayRadiusSurfaceFt = 0;
    float onePsiMiles = 0;
    float windAtOneMileMph = 0;
    float secondDegreeBurnMiles = 0;
    std::array<float, kPromptDoseLevels> promptDoseMiles{};
    float cloudTopFt = 0;
    float cloudBottomFt = 0;
    float cloudRadiusFt = 0;
};

// What went wrong while evaluating the laws. No accepted scenario causes
// either; the program reports them as its fatal errors of those names.
enum class EffectsFault {
    None,
    IllegalFunctionCall,  // the logarithm of a base that is not positive
    Overflow,             // a figure beyond the single-precision range, or not a number
};

// The name the program reports a fault by ("Illegal function call",
// "Overflow"); "" for none.
const char* faultMessage(EffectsFault fault);

struct EffectsOutcome {
    EffectsResult result;
    EffectsFault fault = EffectsFault::None;  // the first fault met, if any
};

// Every figure of the scenario, and the first arithmetic fault met.
EffectsOutcome evaluateEffects(const Scenario& scenario);
// Every figure of the scenario (faults, which no accepted scenario causes,
// leave their figures as computed: an infinity or not a number).
EffectsResult effectsOf(const Scenario& scenario);

// The crater and containment figures of a yield, whole numbers of feet.
struct CraterFigures {
    float diameterFt = 0;
    float depthFt = 0;
    float containmentDepthFt = 0;
};
CraterFigures craterFigures(float yieldKt);

// The nearest whole number, halves up: how the whole-foot figures are shown.
float wholeNumber(double value);

}  // namespace kestravo
