// The input dialogue that obtains the scenario from the keyboard.
#pragma once

#include "model/Scenario.h"

namespace kestravo {

class Console;

// Asks for the yield and then the windspeed until both are acceptable, and
// overwrites both fields of the scenario.
void readScenario(Console& console, Scenario& scenario);

}  // namespace kestravo
