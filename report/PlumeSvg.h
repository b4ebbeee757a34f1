// The fallout plume as a drawing: the eight idealized contours of the early
// fallout table, to scale, as a standalone SVG 1.1 document.
#pragma once

#include <string>

#include "model/Effects.h"

namespace kestravo {

std::string plumeSvg(const Scenario& scenario, const EffectsResult& effects);

}  // namespace kestravo
