// The computing step between the dialogue and the report screens: the
// "COMPUTING" notice, then the effects model; an arithmetic fault ends the
// program through the fatal error report.
#pragma once

#include "model/Effects.h"

namespace kestravo {

class Console;

// Shows the "COMPUTING" notice and fills every field of the result.
void computeEffects(Console& console, const Scenario& scenario, EffectsResult& result);

}  // namespace kestravo
