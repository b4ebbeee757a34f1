// The geodesic problems on the WGS84 ellipsoid that the maps need, as one
// table of functions, each solved by GeographicLib (plume/Wgs84.cpp).
//
// geodesy() has two definitions. libkestravo's (plume/Geodesy.cpp) is
// GeographicLib linked in. The program's (app/Geodesy.cpp) loads the same
// table from a private shared object the first time a map or a place on
// the map needs it, so that the interactive program and every report that
// draws no map start without loading GeographicLib. The program's takes the
// place of the library's because a member of a static library is linked
// only for a symbol still undefined: plume/Geodesy.cpp must define nothing
// but geodesy().
#pragma once

#include <cstddef>

#include "plume/Sphere.h"

namespace kestravo::plume {

struct Geodesy {
    // From (lat1, lon1), leaving at azi1 (degrees clockwise from north), s12
    // metres along the geodesic: where it ends.
    void (*direct)(double lat1, double lon1, double azi1, double s12, double& lat2, double& lon2);
    // The shortest geodesic between two points: its length in metres and
    // its azimuths at either end.
    void (*inverse)(double lat1, double lon1, double lat2, double lon2, double& s12, double& azi1,
                    double& azi2);
    // The area of a geodesic polygon in square metres, positive when its
    // points run counter-clockwise; the first point is not repeated.
    double (*polygonArea)(const LonLat* points, std::size_t count);
};

const Geodesy& geodesy();
// GeographicLib's table, which both definitions of geodesy() give.
const Geodesy& wgs84Geodesy();

// The private shared object's one entry: extern "C" const Geodesy* kestravo_geodesy().
inline constexpr const char* kGeodesyEntry = "kestravo_geodesy";

}  // namespace kestravo::plume
