// The user's inputs and the dialogue that obtains them.
#pragma once

namespace kestravo {

class Console;

// After readScenario: 0 < yieldKt < 200000 and 8 <= windMph <= 45.
struct Scenario {
    float yieldKt = 0.0f;   // total yield of the weapon, kilotons
    float windMph = 15.0f;  // effective windspeed that carries the fallout, miles per hour
};

// Asks for the yield and then the windspeed until both are acceptable, and
// overwrites both fields of the scenario.
void readScenario(Console& console, Scenario& scenario);

}  // namespace kestravo
