// The geodesic problems on the WGS84 ellipsoid, by GeographicLib: the only
// file that calls it.
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include "plume/Geodesy.h"

namespace kestravo::plume {

namespace {

const GeographicLib::Geodesic& ellipsoid() { return GeographicLib::Geodesic::WGS84(); }

void direct(double lat1, double lon1, double azi1, double s12, double& lat2, double& lon2) {
    ellipsoid().Direct(lat1, lon1, azi1, s12, lat2, lon2);
}

void inverse(double lat1, double lon1, double lat2, double lon2, double& s12, double& azi1, double& azi2) {
    ellipsoid().Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
}

double polygonArea(const LonLat* points, std::size_t count) {
    GeographicLib::PolygonArea polygon(ellipsoid());
    for (std::size_t i = 0; i < count; ++i) polygon.AddPoint(points[i].lat, points[i].lon);
    double perimeter = 0, area = 0;
    // Signed, so that a ring the wrong way round shows as negative rather
    // than as the rest of the Earth.
    polygon.Compute(false, true, perimeter, area);
    return area;
}

constexpr Geodesy kWgs84{direct, inverse, polygonArea};

}  // namespace

const Geodesy& wgs84Geodesy() { return kWgs84; }

}  // namespace kestravo::plume
