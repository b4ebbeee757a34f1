// Fallout at a place: a point in the plume's frame, placed from the map when
// it is given by latitude and longitude; the contours that hold it, by the
// same union geometry the drawing and the map use, and its H+1 rate; and the
// arrival isochrones, the arcs the edge of the cloud has reached at given
// hours.
#pragma once

#include <optional>
#include <vector>

#include "plume/Outline.h"
#include "plume/Sphere.h"
#include "model/Effects.h"
#include "model/Fallout.h"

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

// The H+1 rate of the pattern at a place (before the fission and terrain
// factors). Its band runs from the rate of the innermost contour holding the
// point (as innermostHolding) to that of the next contour in. The best
// estimate is an interpolation of the idealized pattern, not a law: along
// the line from ground zero through the point, the logarithm of the rate is
// interpolated between the two outlines that bracket the point, by the
// logarithm of the distance, where the line crosses them. The outlines are
// those the drawing shows, each the edge of the union of its contour and
// every contour inside it. On the downwind axis this is the interpolation
// between the tips of fallout::axisRate. The estimate is continuous and
// lies within the band; it jumps only where a band has no width along the
// line (at yields above about 68000 kt, where the 100 R/HR contour's circle
// lies inside the 300 R/HR one's), as the band does.
//
// Above the innermost contour the band has no upper rate: the estimate is a
// bound, at least that contour's rate, and so is the band's upper end.
// Beyond the outermost the band runs from 0 to its rate, and the estimate is
// at most that rate.
struct PlaceRate {
    std::optional<int> holding;            // the innermost contour holding the point
    fallout::Bounded estimate;             // R/HR at H+1
    std::array<fallout::Bounded, 2> band;  // its low and high ends
};
PlaceRate placeRate(const std::array<FalloutContour, kContourCount>& contours, PlanePoint point,
                    double maxRadiusMiles = -1);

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
