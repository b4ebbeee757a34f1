// The plume on the map: destinations along the WGS84 geodesic from ground
// zero, each contour's rings as the map formats draw them, and the command
// line's map and drawing of a question as text.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "kestravo/Export.h"
#include "kestravo/Laws.h"
#include "kestravo/Question.h"

namespace kestravo::api {

struct LonLat {
    double lon = 0;  // degrees, -180 to 180
    double lat = 0;  // degrees, -90 to 90
};

// A closed ring (its first position repeated at the end), counter-clockwise.
using Ring = std::vector<LonLat>;

// The point distanceMiles along the geodesic on the WGS84 ellipsoid that
// leaves `from` at bearingDeg (clockwise from north).
KESTRAVO_API LonLat destination(LonLat from, double bearingDeg, double distanceMiles);

// Each contour of the question's plume around its ground zero (3000 R/HR
// first) as rings on the map: cut along the antimeridian into pieces, a
// contour around a pole closed along it, and none for a contour the flat
// map cannot hold (one that would hold both poles). Unrounded, where the
// map formats round to their decimals. Throws Error without ground zero.
KESTRAVO_API std::array<std::vector<Ring>, kContourCount> contourRings(const Question& question);

// The command line's --format geojson for the question (ground zero
// needed): an RFC 7946 FeatureCollection with the contours, the arrival
// isochrones and the point, as text.
KESTRAVO_API std::string geojson(const Question& question);
// The command line's --format svg for the question: the plume drawn to
// scale, as an SVG document.
KESTRAVO_API std::string svg(const Question& question);

}  // namespace kestravo::api
