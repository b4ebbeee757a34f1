// The public laws over the model's: the question judged as the command line
// judges it, the figures widened from the single precision they are stored in.
#include "kestravo/Laws.h"

#include <string>

#include "kestravo/Version.h"
#include "model/Effects.h"
#include "plume/Layout.h"

namespace kestravo::api {

const char* version() noexcept { return KESTRAVO_VERSION_STRING; }

Error::Error(const std::string& message) : std::invalid_argument(message) {}
Error::~Error() = default;

namespace {

[[noreturn]] void refuse(const char* name, float value, const char* problem) {
    throw Error(std::string(name) + " " + plume::plainNumber(value) + ": " + problem);
}

Scenario judged(double yieldKt, double windMph) {
    const Scenario scenario{float(yieldKt), windWithDefault(float(windMph))};
    switch (judgeYield(scenario.yieldKt)) {
    case YieldVerdict::NotPositive:
        refuse("yield_kt", scenario.yieldKt, "not above 0");
    case YieldVerdict::Refused:
        refuse("yield_kt", scenario.yieldKt, "too large");
    case YieldVerdict::Accepted:
    case YieldVerdict::Warned:
        break;
    }
    switch (judgeWind(scenario.windMph)) {
    case WindVerdict::TooHigh:
        refuse("windspeed_mph", scenario.windMph, "too high");
    case WindVerdict::TooLow:
        refuse("windspeed_mph", scenario.windMph, "too low");
    case WindVerdict::Accepted:
        break;
    }
    return scenario;
}

}  // namespace

Effects effects(double yieldKt, double windMph) {
    const Scenario scenario = judged(yieldKt, windMph);
    const EffectsResult r = effectsOf(scenario);
    const CraterFigures crater = craterFigures(scenario.yieldKt);
    Effects e;
    e.yieldKt = scenario.yieldKt;
    e.windMph = scenario.windMph;
    e.windFactor = r.windFactor;
    for (int i = 0; i < kContourCount; ++i) {
        const FalloutContour& c = r.falloutContours[i];
        e.contours[i] = {double(kContourRates[i]), c.downwindMiles, c.widthMiles, c.gzWidthMiles};
    }
    for (int i = 0; i < kPromptDoseCount; ++i) e.promptDoses[i] = {kPromptDoseRad[i], r.promptDoseMiles[i]};
    e.fireballRadiusFt = r.fireballRadiusFt;
    e.casualtyRadiusMiles = r.casualtyRadiusMiles;
    e.noLocalFalloutHeightFt = r.noLocalFalloutHeightFt;
    e.breakawayRadiusAirFt = r.breakawayRadiusAirFt;
    e.breakawayRadiusSurfaceFt = r.breakawayRadiusSurfaceFt;
    e.onePsiMiles = r.onePsiMiles;
    e.windAtOneMileMph = r.windAtOneMileMph;
    e.secondDegreeBurnMiles = r.secondDegreeBurnMiles;
    e.cloudTopFt = r.cloudTopFt;
    e.cloudBottomFt = r.cloudBottomFt;
    e.cloudRadiusFt = r.cloudRadiusFt;
    e.craterDiameterFt = crater.diameterFt;
    e.craterDepthFt = crater.depthFt;
    e.containmentDepthFt = crater.containmentDepthFt;
    return e;
}

}  // namespace kestravo::api
