// The report screens and the discussion pages. Each draws a whole screen
// through the Console, starting from a cleared screen, and returns once its
// key wait has seen a key.
#pragma once

namespace kestravo {

class Console;
struct Scenario;
struct EffectsResult;

void showPromptDoseScreen(Console& console, const EffectsResult& result);
void showFalloutScreen(Console& console, const Scenario& scenario, const EffectsResult& result);
void showOtherParametersScreen(Console& console, const Scenario& scenario, const EffectsResult& result);
void showDiscussionScreens(Console& console);

}  // namespace kestravo
