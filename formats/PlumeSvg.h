// The fallout plume as a drawing: the eight idealized contours of the early
// fallout table, to scale, as a standalone SVG 1.1 document; a sweep draws
// one plume per row, all on one scale.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/FalloutReport.h"
#include "model/Effects.h"
#include "plume/Layout.h"

namespace kestravo {

// With the arrival isochrones, and the point when one is given (for a
// sweep, points[k] is the point of plume k).
// The caveats are said in the drawing's <desc>, with the version and the
// sources.
std::string plumeSvg(const std::vector<plume::PlumeScenario>& plumes,
                     const std::vector<std::optional<PointMark>>& points = {}, const Caveats& caveats = {});
std::string plumeSvg(const Scenario& scenario, const EffectsResult& effects,
                     const std::optional<PointMark>& point = std::nullopt);

}  // namespace kestravo
