// The fallout plume as a drawing: the eight idealized contours of the early
// fallout table, to scale, as a standalone SVG 1.1 document.
#pragma once

#include <string>

#include "report/FalloutReport.h"
#include "model/Effects.h"

namespace kestravo {

// With the arrival isochrones, and the point when one is given.
std::string plumeSvg(const Scenario& scenario, const EffectsResult& effects,
                     const std::optional<PointMark>& point = std::nullopt);

}  // namespace kestravo
