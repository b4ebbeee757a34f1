// The public laws over the model's: the question judged as the command line
// judges it, the figures widened from the single precision they are stored in.
#include "kestravo/Laws.h"

#include <string>

#include "api/Convert.h"
#include "api/Judged.h"
#include "kestravo/Version.h"

namespace kestravo::api {

// effectsOf below counts with the public constants while it indexes the model's arrays, so the
// counts have to agree.
static_assert(kContourCount == kestravo::kContourCount && kPromptDoseCount == kestravo::kPromptDoseLevels);

const char* version() noexcept { return KESTRAVO_VERSION_STRING; }

// Callers can catch an Error as std::invalid_argument too; what() gives the message unchanged.
Error::Error(const std::string& message) : std::invalid_argument(message) {}
Error::~Error() = default;

// Widening adds no precision: a figure stored as the single nearest 0.1 comes out as
// 0.10000000149011612. The yield and wind are the judged ones from the scenario, not the doubles
// the caller passed.
Effects effectsOf(const Scenario& scenario, const EffectsResult& r, const CraterFigures& crater) {
    Effects e;
    e.yieldKt = scenario.yieldKt;
    e.windMph = scenario.windMph;
    e.windFactor = r.windFactor;
    for (int i = 0; i < kContourCount; ++i) {
        const FalloutContour& c = r.falloutContours[i];
        // Filled by position, with the rate of the same index first, so the model's contours must
        // be in the order of kContourRates.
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

// Goes through a Question so that both numbers meet the same rules as in a full one; a refused
// number throws Error. With no option set, judged takes its short way, and the crater is worked
// out from the judged yield.
Effects effects(double yieldKt, double windMph) {
    Question question;
    question.yieldKt = yieldKt;
    question.windspeedMph = windMph;
    const Scenario scenario = judged(question).scenario;
    return effectsOf(scenario, kestravo::effectsOf(scenario), craterFigures(scenario.yieldKt));
}

}  // namespace kestravo::api
