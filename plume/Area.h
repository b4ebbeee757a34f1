// The ground a contour covers: on the plane, the area of the union of its
// circle and its ellipse; on the map, the area its rings enclose on the WGS84
// ellipsoid. This is what a planner multiplies by a population density.
#pragma once

#include <vector>

#include "model/Effects.h"
#include "plume/Outline.h"
#include "plume/Sphere.h"

namespace kestravo::plume {

inline constexpr double kSquareKmPerSquareMile = kKmPerMile * kKmPerMile;

// The area of the contour's union of circle and ellipse on the ground plane,
// in square miles, in closed form: the circle, and the arcs of the ellipse
// outside it swept from ground zero less the circle's sectors under them.
// Exact but for the rounding of doubles (the outline's polygon, with its
// chords, falls short of it by about 0.1 %).
double contourAreaSquareMiles(const FalloutContour& contour);

// The signed area of an outline's polygon on the plane (positive when
// counter-clockwise), in square miles.
double outlineAreaSquareMiles(const std::vector<PlanePoint>& outline);

// The area the rings of a map enclose on the WGS84 ellipsoid, in square
// miles: each ring (closed, counter-clockwise) a geodesic polygon measured by
// GeographicLib's PolygonArea, the pieces of a contour cut at the
// antimeridian added up, a ring around a pole counted as the cap it closes.
// Its error is about 0.1 m2 (4e-8 square miles) whatever the size, so it
// holds to 1 % from about 10 m2 (4e-6 square miles). Away from the poles it
// agrees with the plane's within 0.5 % for contours up to about 1000 miles
// long; a longer one, laid on the curved Earth by distance and direction
// from ground zero, covers less ground than on the plane (8 % less at 5000
// miles, as a sphere's R^2 (1 - cos(rho / R)) per direction says).
double mapAreaSquareMiles(const std::vector<Ring>& rings);
// The least map area given as a figure: 10 m2, a hundred times its error.
inline constexpr double kLeastMapAreaSquareMiles = 10e-6 / kSquareKmPerSquareMile;

}  // namespace kestravo::plume
