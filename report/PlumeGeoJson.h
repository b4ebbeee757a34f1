// The fallout plume on a map: ground zero and the eight idealized contours
// as an RFC 7946 FeatureCollection. Every feature's "kind" says what it is
// ("ground_zero", "contour"), so that tools that keep one geometry type per
// layer can take the features apart.
#pragma once

#include <string>

#include "model/Effects.h"
#include "plume/Sphere.h"
#include "report/PlumeMap.h"

namespace kestravo {

std::string plumeGeoJson(const Scenario& scenario, const EffectsResult& effects, const GroundZero& groundZero,
                         int decimals = kDefaultMapDecimals);

}  // namespace kestravo
