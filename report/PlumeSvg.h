// The fallout plume as a drawing: the eight idealized contours of the early
// fallout table, to scale, as a standalone SVG 1.1 document; a sweep draws
// one plume per row, all on one scale.
#pragma once

#include <string>
#include <vector>

#include "model/Effects.h"
#include "plume/Layout.h"

namespace kestravo {

std::string plumeSvg(const std::vector<plume::PlumeScenario>& plumes);
std::string plumeSvg(const Scenario& scenario, const EffectsResult& effects);

}  // namespace kestravo
