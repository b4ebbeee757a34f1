// The other parameters screen: fireball, blast, thermal, cloud and crater
// figures.
// It draws the whole screen through the Console, from a cleared screen, and
// returns once its key wait has seen a key.
#pragma once

namespace kestravo {

class Console;
struct Scenario;
struct EffectsResult;

void showOtherParametersScreen(Console& console, const Scenario& scenario, const EffectsResult& result);

}  // namespace kestravo
