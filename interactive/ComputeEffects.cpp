/*
 * Puts up the notice before the model runs, then hands the figures over to the caller's result.
 */
#include "interactive/ComputeEffects.h"

#include <utility>

#include "console/Console.h"

namespace kestravo {

void computeEffects(Console& console, const Scenario& scenario, EffectsResult& result) {
    console.clear();
    console.locate(13, 35);
    console.print("COMPUTING", PrintEnd::Newline);

    EffectsOutcome computed = evaluateEffects(scenario);
    if (computed.fault != EffectsFault::None) fatalError(console, faultMessage(computed.fault));
    // Reached only without a fault, since fatalError ends the program.
    result = std::move(computed.result);
}

}  // namespace kestravo
