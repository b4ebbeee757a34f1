// The input dialogue that obtains the scenario from the keyboard.
#pragma once

#include "model/Scenario.h"

namespace kestravo {

class Console;
struct EffectsResult;

// Asks for the yield and then the windspeed until both are acceptable, and
// overwrites both fields of the scenario.
void readScenario(Console& console, Scenario& scenario);
// The input dialogue and then the computing step: a new scenario and its figures.
void obtainScenario(Console& console, Scenario& scenario, EffectsResult& result);

}  // namespace kestravo
