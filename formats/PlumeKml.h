// The fallout plume on a map as a KML 2.2 document (for virtual globes and
// the GIS tools that read KML): ground zero as a placemark and the eight
// contours as polygons, outermost first, styled as on the GeoJSON map, each
// named and described with its figures; the arrival isochrones as lines and
// the point of the fallout options when given.
#pragma once

#include <optional>
#include <string>

#include "model/Effects.h"
#include "plume/Sphere.h"
#include "formats/FalloutReport.h"
#include "formats/PlumeMap.h"
#include "request/BurstTime.h"

namespace kestravo {

std::string plumeKml(const Scenario& scenario, const EffectsResult& effects, const GroundZero& groundZero,
                     const std::optional<PointMark>& point = std::nullopt, int decimals = kDefaultMapDecimals,
                     UtcMilliseconds burstTime = kDefaultBurstTime, const Caveats& caveats = {},
                     catalogue::Units units = {}, double rateFactor = 1);

// A colour "#rrggbb" with an opacity from 0 to 1 as KML writes it: aabbggrr.
std::string kmlColour(const char* rgb, double opacity);

}  // namespace kestravo
