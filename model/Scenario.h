// The user's inputs, and the rules and texts by which they are accepted: the
// dialogue (ScenarioDialogue) and the command line both judge a value here.
// Every comparison is made on the value as stored, in single precision.
#pragma once

#include <string_view>

namespace kestravo {

// Once accepted: 0 < yieldKt < 200000 and 8 <= windMph <= 45.
struct Scenario {
    float yieldKt = 0.0f;   // total yield of the weapon, kilotons
    float windMph = 15.0f;  // effective windspeed that carries the fallout, miles per hour
};

inline constexpr float kWarningYieldKt = 200.0f;     // above this the fallout is overestimated
inline constexpr float kLargestYieldKt = 200000.0f;  // from this on the model means nothing
inline constexpr float kDefaultWindMph = 15.0f;      // also what 0 (or an empty answer) means
inline constexpr float kLowestWindMph = 8.0f;
inline constexpr float kHighestWindMph = 45.0f;

inline constexpr std::string_view kFusionWarning =
    "WEAPON MUST HAVE A FUSION COMPONENT FALLOUT WILL BE SEVERELY OVERESTIMATED     ";
inline constexpr std::string_view kBeyondModelLines[] = {
    "   A SINGLE YIELD OF THIS MAGNITUDE WOULD CHANGE CLIMATE FOR GENERATIONS       ",
    "     FOR A LARGE SECTION OF THE EARTH THERE WOULD BE NO NEW GENERATIONS        ",
    "ATTEMPTING TO USE THIS MODEL WOULD BE MEANINGLESS, FALLOUT COVERS 1 HEMISPHERE ",
};
inline constexpr std::string_view kWindTooHigh =
    " SORRY THAT'S BEYOND PARAMETERS OF THIS PROGRAM-- A HIGHLY UNLIKELY CONDITION ";
inline constexpr std::string_view kWindTooLowLines[] = {
    "(LOW WINDSPEED)  SORRY THAT'S BEYOND PARAMETERS OF THIS MODEL  (RANGE 8-45)   ",
    " EXTREMELY LOW WINDSPEEDS RESULT FROM EXTREMES IN WINDSHEAR THE PLUME MAY EVEN",
    " SPLIT INTO 2 OR MORE PLUMES OR CONSOLIDATE INTO A CIRCULAR PATTERN THIS WOULD",
    " BE IMPOSSIBLE TO PREDICT WITHOUT EXTENSIVE UPPER AIR DATA AND ITS EVALUATION ",
};

// What a yield answer leads to.
enum class YieldVerdict {
    NotPositive,  // 0 or below: asked again, with no message
    Accepted,     // 0 < yield <= 200
    Warned,       // 200 < yield < 200000: accepted after the fusion warning
    Refused,      // 200000 or more: the fusion warning, then the beyond-the-model lines
};

constexpr YieldVerdict judgeYield(float yieldKt) {
    if (yieldKt <= 0.0f) return YieldVerdict::NotPositive;
    if (yieldKt >= kLargestYieldKt) return YieldVerdict::Refused;
    if (yieldKt > kWarningYieldKt) return YieldVerdict::Warned;
    return YieldVerdict::Accepted;
}

// What a windspeed answer leads to, once 0 has become the default.
enum class WindVerdict {
    Accepted,  // 8 to 45 mph
    TooHigh,   // above 45: one line, asked again
    TooLow,    // below 8: an empty line and four lines, asked again
};

// 0 (and so an empty answer) means the default windspeed.
constexpr float windWithDefault(float windMph) { return windMph == 0.0f ? kDefaultWindMph : windMph; }

constexpr WindVerdict judgeWind(float windMph) {
    if (windMph > kHighestWindMph) return WindVerdict::TooHigh;
    if (windMph < kLowestWindMph) return WindVerdict::TooLow;
    return WindVerdict::Accepted;
}

}  // namespace kestravo
