// The laws: every figure of one surface burst by the closed-form scaling
// laws of its yield, the early-fallout contours also by the effective
// windspeed. Distances are statute miles, heights and radii feet, as the
// laws were fitted; every figure is the single-precision value the laws
// store, widened to double.
//
// The fallout pattern is the idealized one of The Effects of Nuclear Weapons
// (1977) §9.101: a real pattern is irregular. Above 200 kt a weapon must
// have a fusion component and the fallout is severely overestimated.
#pragma once

#include <array>

#include "kestravo/Error.h"
#include "kestravo/Export.h"

namespace kestravo::api {

inline constexpr int kContourCount = 8;
inline constexpr int kPromptDoseCount = 12;

// One idealized dose-rate contour: the union of a circle around ground zero
// and an ellipse along the downwind axis.
struct Contour {
    double rateRPerHr = 0;     // its H+1 dose rate, roentgens per hour: 3000 down to 1
    double downwindMiles = 0;  // downwind extent from ground zero
    double widthMiles = 0;     // greatest crosswind width
    double gzWidthMiles = 0;   // width at ground zero (the upwind part)
};

// The distance within which a prompt (initial radiation) dose is received.
struct PromptDose {
    double rad = 0;    // 18000 down to 0.001
    double miles = 0;  // slant distance from the burst
};

struct Effects {
    double yieldKt = 0;
    double windMph = 0;
    double windFactor = 0;                                 // applied to every contour dimension
    std::array<Contour, kContourCount> contours;           // 3000 R/HR first
    std::array<PromptDose, kPromptDoseCount> promptDoses;  // 18000 rad first
    double fireballRadiusFt = 0;
    double casualtyRadiusMiles = 0;
    double noLocalFalloutHeightFt = 0;  // a burst above this height gives no local fallout
    double breakawayRadiusAirFt = 0;
    double breakawayRadiusSurfaceFt = 0;
    double onePsiMiles = 0;  // the 1 psi overpressure; the law gives more than the manual's figures
    double windAtOneMileMph = 0;
    double secondDegreeBurnMiles = 0;
    double cloudTopFt = 0;
    double cloudBottomFt = 0;
    double cloudRadiusFt = 0;
    double craterDiameterFt = 0;
    double craterDepthFt = 0;
    double containmentDepthFt = 0;
};

// The figures of a yield (0 < kt < 200000) at a windspeed (8 to 45 mph; 0
// means the default 15). Throws Error for any other value.
KESTRAVO_API Effects effects(double yieldKt, double windMph = 15);

}  // namespace kestravo::api
