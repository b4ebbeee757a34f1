// Fallout at a place: a point in the plume's frame, placed from the map when
// it is given by latitude and longitude; the contours that hold it, by the
// same union geometry the drawing and the map use; and the arrival
// isochrones, the arcs the edge of the cloud has reached at given hours.
#pragma once

#include <optional>
#include <vector>

#include "plume/Outline.h"
#include "plume/Sphere.h"
#include "model/Effects.h"

namespace kestravo::plume {

// A point in the plume's frame, in miles: downwind along the axis, crosswind
// positive to the right looking downwind.
struct PlumePoint {
    double downwindMiles = 0;
    double crosswindMiles = 0;
    double distanceMiles() const;
    PlanePoint plane() const;  // y is to the left
};

// The point of the map at `at` placed in the plume's frame of `gz`, as the
// map places the outline: by its geodesic distance from ground zero and
// its direction's angle from the downwind bearing.
PlumePoint plumePointOf(const GroundZero& gz, LonLat at);

// The contours whose union holds the point: the index (0 for 3000 R/HR, as
// in kContourRates) of the highest rate among them, none when no contour
// holds it.
std::optional<int> innermostHolding(const std::array<FalloutContour, kContourCount>& contours,
                                    PlanePoint point, double maxRadiusMiles = -1);

// The hours at which the arrival isochrones are drawn.
inline constexpr double kIsochroneHours[] = {1, 2, 3, 6, 12, 24, 48};

// An arrival isochrone: the arc of the circle around ground zero that the
// edge of the cloud has reached after `hours` (cloud radius + windspeed *
// hours, §9.91), where it lies inside the 1 R/HR contour. Counter-clockwise,
// from the right of the axis to its left; a whole circle is closed (its
// first point repeated at the end).
struct Isochrone {
    double hours = 0;
    double radiusMiles = 0;
    std::vector<PlanePoint> points;
    bool closed = false;
};
// The isochrones of kIsochroneHours that fall inside the 1 R/HR contour.
std::vector<Isochrone> arrivalIsochrones(const EffectsResult& effects, double windMph);

// A line of the plane placed on the map around gz as the outline is, cut
// where it crosses the antimeridian into pieces that end at exactly 180 or
// -180.
std::vector<std::vector<LonLat>> mapLines(const std::vector<PlanePoint>& line, const GroundZero& gz);

// The point of the plane placed on the map around gz.
LonLat mapPoint(PlanePoint point, const GroundZero& gz);

}  // namespace kestravo::plume
