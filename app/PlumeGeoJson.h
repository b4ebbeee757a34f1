// The fallout plume on a map: ground zero and the eight idealized contours
// as an RFC 7946 FeatureCollection.
#pragma once

#include <string>

#include "model/Effects.h"

namespace kestravo {

struct GroundZero {
    double latitudeDeg = 0;   // -90 to 90
    double longitudeDeg = 0;  // -180 to 180
    double bearingDeg = 90;   // where the fallout travels, clockwise from north, 0 to 360
};

std::string plumeGeoJson(const Scenario& scenario, const EffectsResult& effects,
                         const GroundZero& groundZero);

}  // namespace kestravo
