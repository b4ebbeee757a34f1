// The contours placed on the WGS84 ellipsoid: ground zero and the direction
// of the fallout, geodesics from ground zero (GeographicLib's direct and
// inverse problems), and the rings of a map with the antimeridian and the
// poles handled.
#pragma once

#include <vector>

#include "plume/Outline.h"

namespace kestravo {

// Ground zero on the map, and the direction the fallout travels from it.
struct GroundZero {
    double latitudeDeg = 0;   // -90 to 90
    double longitudeDeg = 0;  // -180 to 180
    double bearingDeg = 90;   // where the fallout travels, clockwise from north, 0 to 360
};

}  // namespace kestravo

namespace kestravo::plume {

inline constexpr double kKmPerMile = 1.609344;
// The farthest any point can be from ground zero on the ellipsoid, in miles:
// half a meridian, the way to the antipode.
double antipodeMiles();
// How far the map carries a contour: 0.1 % short of pi times the polar
// semi-axis, the least length at which a geodesic from some ground zero (one
// on the equator, going along it) stops being the shortest way. Up to there
// the geodesics from ground zero never cross, so the rings stay simple and
// every distance is what the inverse problem measures.
double mapLimitMiles();

struct LonLat {
    double lon = 0;  // degrees, -180 to 180
    double lat = 0;  // degrees, -90 to 90
};

// The point distanceMiles along the geodesic that leaves `from` at
// bearingDeg (clockwise from north). At a pole the bearing is measured from
// the meridian of from.lon, as if coming from that meridian.
LonLat destination(LonLat from, double bearingDeg, double distanceMiles);

// The shortest geodesic from `from` to `to`: its length, and its bearing at
// `from` (clockwise from north, -180 to 180; at a pole from the meridian of
// from.lon, as destination counts it).
struct GeodesicPath {
    double miles = 0;
    double bearingDeg = 0;
};
GeodesicPath geodesicBetween(LonLat from, LonLat to);

// A closed ring of positions (the first repeated at the end).
using Ring = std::vector<LonLat>;

// The outline placed on the map with ground zero at `gz` and the downwind
// axis along gz.bearingDeg, as one or more counter-clockwise closed rings
// whose longitudes stay within -180 to 180: a contour that crosses the
// antimeridian is cut along it into pieces, and one that encloses a pole
// runs from -180 to 180 and is closed along that pole's latitude (90 or -90).
// Points are set along geodesics from ground zero (distance and direction as
// on the plane), cut at mapLimitMiles. A
// contour that would hold both poles gives no ring at all.
std::vector<Ring> mapRings(const std::vector<PlanePoint>& outline, const GroundZero& gz);

// Cuts a simple counter-clockwise ring (open: the first point not repeated)
// along the meridian lon = cut, adding the pieces west and east of it, each
// again counter-clockwise and open, to west and east. Points on the cut
// count as east of it.
void cutAlongMeridian(const std::vector<LonLat>& ring, double cut, std::vector<std::vector<LonLat>>& west,
                      std::vector<std::vector<LonLat>>& east);

// Twice the signed area of a ring in the lon/lat plane: positive when
// counter-clockwise.
double signedArea2(const Ring& ring);

}  // namespace kestravo::plume
