// The fallout plume on a map: ground zero, the eight idealized contours, the
// arrival isochrones and the point of the fallout options when given, as an
// RFC 7946 FeatureCollection. Every feature's "kind" says what it is
// ("ground_zero", "contour", "isochrone", "point"), so that tools that keep
// one geometry type per layer can take the features apart.
#pragma once

#include <optional>
#include <string>

#include "model/Effects.h"
#include "plume/Sphere.h"
#include "formats/FalloutReport.h"
#include "formats/PlumeMap.h"
#include "request/BurstTime.h"

namespace kestravo {

std::string plumeGeoJson(const Scenario& scenario, const EffectsResult& effects, const GroundZero& groundZero,
                         const std::optional<PointMark>& point = std::nullopt,
                         int decimals = kDefaultMapDecimals, UtcMilliseconds burstTime = kDefaultBurstTime,
                         const Caveats& caveats = {}, catalogue::Units units = {}, double rateFactor = 1);

}  // namespace kestravo
