// The fallout plume on a map: ground zero and the eight idealized contours
// as an RFC 7946 FeatureCollection.
#pragma once

#include <string>

#include "report/FalloutReport.h"
#include "plume/Sphere.h"
#include "model/Effects.h"

namespace kestravo {

// With the arrival isochrones, and the point when one is given.
std::string plumeGeoJson(const Scenario& scenario, const EffectsResult& effects, const GroundZero& groundZero,
                         const std::optional<PointMark>& point = std::nullopt);

}  // namespace kestravo
