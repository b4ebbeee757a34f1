// The prompt dose screen: the distances at which twelve prompt doses are
// received, with their effects.
// It draws the whole screen through the Console, from a cleared screen, and
// returns once its key wait has seen a key.
#pragma once

namespace kestravo {

class Console;
struct EffectsResult;

void showPromptDoseScreen(Console& console, const EffectsResult& result);

}  // namespace kestravo
