// The command line's reports: the figures of each scenario of a request as
// the text for standard output. Every figure comes from the effects model the
// screens use; nothing here reads, writes or ends the program.
#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "model/Effects.h"

namespace kestravo {

// One scenario and every figure of it.
struct ScenarioFigures {
    Scenario scenario;
    EffectsResult effects;
};

struct Report {
    std::string output;   // for standard output
    std::string failure;  // otherwise the fatal error's message; the program's status is then 1
};

// The three report screens of each scenario as the program shows them at
// start-up (prompt dose, early fallout, other parameters), as transcript
// pages.
Report textReport(const std::vector<ScenarioFigures>& figures);
// One JSON object for one scenario, an array of them for several.
std::string jsonReport(const std::vector<ScenarioFigures>& figures);
// A header line, then one row per scenario.
std::string csvReport(const std::vector<ScenarioFigures>& figures);

// The figures of every scenario of the request, in its format.
Report makeReport(const ReportRequest& request);

}  // namespace kestravo
