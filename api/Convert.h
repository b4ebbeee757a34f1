// The public values made from the answer's own.
#pragma once

#include "assess/Answer.h"
#include "kestravo/Answer.h"

namespace kestravo::api {

Effects effectsOf(const Scenario& scenario, const EffectsResult& effects, const CraterFigures& crater);

// The answer computed for a judged question; throws Error when the laws
// meet a fault (which no accepted question causes).
void assessJudged(const kestravo::Question& question, kestravo::Answer& into);

}  // namespace kestravo::api
