// The plume as one self-contained HTML page: the map's contours, isochrones,
// ground zero and point drawn on a slippy map by the Leaflet library put
// inline, with a legend and a time control. Every figure the page shows is
// written into the page's data here; the page's own script only selects
// and draws.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Effects.h"
#include "plume/Sphere.h"
#include "report/FalloutOptions.h"
#include "report/FalloutReport.h"

namespace kestravo {

// The tiles drawn under the plume by default, and their attribution.
inline constexpr const char* kDefaultTilesUrl = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline constexpr const char* kDefaultTilesAttribution =
    "&copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a> contributors";

// What the page is built with besides the scenario.
struct MapPageParts {
    std::string leafletJs, leafletCss;  // the library's files, as installed
    // The tiles' URL template ({z}, {x}, {y}, {s}); none: a graticule on a
    // plain background, and the page asks for nothing beyond itself.
    std::optional<std::string> tilesUrl = std::string(kDefaultTilesUrl);
};

// The times the page's control steps through, in hours after the burst:
// from the decay law's earliest to its latest, finer where the rates change
// fast, with the isochrones' hours and `asked` (the --time given) among them.
std::vector<double> mapPageHours(std::optional<double> asked);

// The latitude beyond which Web Mercator maps draw nothing.
inline constexpr double kWebMercatorLimitDeg = 85.0511287798066;

std::string plumeHtml(const Scenario& scenario, const EffectsResult& effects, const GroundZero& groundZero,
                      const FalloutRequest& request, const std::optional<PointMark>& point, int decimals,
                      const MapPageParts& parts);

}  // namespace kestravo
