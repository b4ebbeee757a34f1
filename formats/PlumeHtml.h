// The plume as one self-contained HTML page: the map's contours, isochrones,
// ground zero and point drawn on a slippy map by the Leaflet library put
// inline, with a legend and a time control. Every figure the page shows is
// written into the page's data here; the page's own script only selects
// and draws.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "assess/Answer.h"
#include "formats/FalloutReport.h"
#include "request/CommandLine.h"

namespace kestravo {

// The attribution of the default tiles.
inline constexpr const char* kDefaultTilesAttribution =
    "&copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a> contributors";

// The times the page's control steps through, in hours after the burst:
// from the decay law's earliest to its latest, finer where the rates change
// fast, with the isochrones' hours and `asked` (the --time given) among them.
std::vector<double> mapPageHours(std::optional<double> asked);

// The latitude beyond which Web Mercator maps draw nothing.
inline constexpr double kWebMercatorLimitDeg = 85.0511287798066;

// The page of one answer, its point marked when one is given.
// With a burst time, each time after the burst is also given on the clock.
// Its figures in `units`.
std::string plumeHtml(const Answer& answer, const std::optional<PointMark>& point, int decimals,
                      std::optional<UtcMilliseconds> burstTime, catalogue::Units units,
                      const MapPageRequest& page);

}  // namespace kestravo
