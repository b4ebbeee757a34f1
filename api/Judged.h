// The public question read into the one the answer is computed for, by the
// readers the command line's scenario files use: a value is accepted, or
// refused in the same words, as the record's key of the same name would be.
#pragma once

#include <string>

#include "assess/Question.h"
#include "kestravo/Question.h"
#include "request/ScenarioFields.h"

namespace kestravo::api {

// The shortest text that reads back as the value, as a scenario record
// would give it ("20", "0.5", "200000", "1e-07", "inf").
std::string valueText(double value);

// The question as the laws take it; throws Error.
kestravo::Question judged(const Question& question);

// The inputs read from the question: what the command line's run takes as
// its defaults; throws Error.
ScenarioInputs judgedInputs(const Question& question);

}  // namespace kestravo::api
