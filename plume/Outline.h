// The geometry of the idealized fallout contours, shared by the drawing and
// the map. A contour is the union of a circle centred on ground zero, whose
// diameter is the contour's GZ width, and an ellipse on the downwind axis that
// reaches from ground zero to the downwind distance (centred at half of it),
// whose minor axis is the contour's width. Its farthest point downwind lies
// exactly at the downwind distance.
#pragma once

#include <string>
#include <vector>

#include "model/Effects.h"

namespace kestravo::plume {

// A point of the plane around ground zero, in miles: x downwind, y to the
// left of the direction the fallout travels.
struct PlanePoint {
    double x = 0;
    double y = 0;
};

inline constexpr int kMinOutlinePoints = 64;

// The fills of the contours, in the order of kContourRates: a sequential
// scale that darkens steadily from the outermost (1 R/HR, lightest) inwards,
// so that it still reads in grey print.
inline constexpr const char* kContourFills[kContourCount] = {
    "#67000d", "#a50f15", "#cb181d", "#ef3b2c", "#fb6a4a", "#fc9272", "#fcbba1", "#fee0d2",
};
// What the drawing and the map call contour i: "1000 R/HR".
std::string contourName(int i);

// The outline of the union, counter-clockwise (x to the right, y up), the
// first point not repeated at the end, at least kMinOutlinePoints points. The
// union is star-shaped about ground zero, so the outline is its distance from
// ground zero as a function of the direction; maxRadiusMiles limits that
// distance (the outline then follows the circle of that radius).
std::vector<PlanePoint> contourOutline(const FalloutContour& contour, double maxRadiusMiles = -1);

// How far the union reaches from ground zero in the direction of the point
// (ground zero itself: downwind), within maxRadiusMiles when it is given.
double contourReach(const FalloutContour& contour, PlanePoint direction, double maxRadiusMiles = -1);

// Whether the union holds the point, its edge included: the point is no
// farther from ground zero than the outline's distance in its direction.
bool contourHolds(const FalloutContour& contour, PlanePoint point, double maxRadiusMiles = -1);

// The directions in which the union reaches radiusMiles or farther from
// ground zero: none, all (the circle is that wide), or those within
// halfAngle radians of the downwind axis (the ellipse alone reaches it).
struct ReachingDirections {
    enum class Kind { None, All, AroundAxis };
    Kind kind = Kind::None;
    double halfAngle = 0;
};
ReachingDirections directionsReaching(const FalloutContour& contour, double radiusMiles);

}  // namespace kestravo::plume
