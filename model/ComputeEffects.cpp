/*
 * Announces the computation, runs the model, and either reports its fault or moves the figures
 * into the caller's result.
 */
#include "model/ComputeEffects.h"

#include <utility>

#include "console/Console.h"

namespace kestravo {

void computeEffects(Console& console, const Scenario& scenario, EffectsResult& result) {
    console.clear();
    console.locate(13, 35);
    console.print("COMPUTING", PrintEnd::Newline);

    EffectsOutcome computed = evaluateEffects(scenario);
    switch (computed.fault) {
    // The fault cases need no break: fatalError ends the program, so control never runs on into
    // the next case.
    case EffectsFault::IllegalFunctionCall:
        fatalError(console, "Illegal function call");
    case EffectsFault::Overflow:
        fatalError(console, "Overflow");
    case EffectsFault::None:
        break;
    }
    result = std::move(computed.result);
}

}  // namespace kestravo
