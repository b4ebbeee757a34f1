// The fallout plume on a map: ground zero and the eight idealized contours
// as an RFC 7946 FeatureCollection.
#pragma once

#include <string>

#include "plume/Sphere.h"
#include "model/Effects.h"

namespace kestravo {

std::string plumeGeoJson(const Scenario& scenario, const EffectsResult& effects,
                         const GroundZero& groundZero);

}  // namespace kestravo
