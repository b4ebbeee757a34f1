// Every scalar figure of an effects result, by name, for the tests that run
// over all of them.
#pragma once

#include "model/Effects.h"

namespace kestravo {

// Every scalar figure of a result, by name, for checks that run over all of them.
struct NamedFigure {
    const char* name;
    float EffectsResult::*field;
};
inline constexpr NamedFigure kScalarFigures[] = {
    {"fireballRadiusFt", &EffectsResult::fireballRadiusFt},
    {"casualtyRadiusMiles", &EffectsResult::casualtyRadiusMiles},
    {"noLocalFalloutHeightFt", &EffectsResult::noLocalFalloutHeightFt},
    {"breakawayRadiusAirFt", &EffectsResult::breakawayRadiusAirFt},
    {"breakawayRadiusSurfaceFt", &EffectsResult::breakawayRadiusSurfaceFt},
    {"onePsiMiles", &EffectsResult::onePsiMiles},
    {"windAtOneMileMph", &EffectsResult::windAtOneMileMph},
    {"secondDegreeBurnMiles", &EffectsResult::secondDegreeBurnMiles},
    {"cloudTopFt", &EffectsResult::cloudTopFt},
    {"cloudBottomFt", &EffectsResult::cloudBottomFt},
    {"cloudRadiusFt", &EffectsResult::cloudRadiusFt},
};

}  // namespace kestravo
