// The early fallout screen: the eight idealized dose-rate contours.
// It draws the whole screen through the Console, from a cleared screen, and
// returns once its key wait has seen a key.
#pragma once

namespace kestravo {

class Console;
struct Scenario;
struct EffectsResult;

void showFalloutScreen(Console& console, const Scenario& scenario, const EffectsResult& result);

}  // namespace kestravo
