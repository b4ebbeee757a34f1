/*
 * Converts between the map's longitudes and latitudes and the plume's flat frame, and works out
 * fallout rates and arrival arcs in that frame. A map position enters through plumePointOf, and
 * its plane() form is what innermostHolding and placeRate take; arcs from arrivalIsochrones are in
 * the same plane, which mapLines and mapPoint carry back to the map. Contours must run from the
 * highest rate to the lowest, in step with kContourRates, because both searches stop at the first
 * that fits. No state is kept between calls.
 */
#include "plume/FalloutPlace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/Fallout.h"

namespace kestravo::plume {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr int kCirclePoints = 144;
constexpr double kArcStep = kPi / 180.0;  // at most a degree between the points of an arc

}  // namespace

double PlumePoint::distanceMiles() const { return std::hypot(downwindMiles, crosswindMiles); }
// The sign flips because crosswind is positive to the right of the axis, while the plane's y is
// positive to the left.
PlanePoint PlumePoint::plane() const { return {downwindMiles, -crosswindMiles}; }

PlumePoint plumePointOf(const GroundZero& gz, LonLat at) {
    // The geodesic from ground zero, as the map places its points; at a pole
    // its bearing counts from the meridian of the pole's longitude, as
    // destination does.
    const GeodesicPath path = geodesicBetween({gz.longitudeDeg, gz.latitudeDeg}, at);
    // The difference needs no wrapping, since only its sine and cosine are used: bearing 10 with
    // an axis of 350 gives -340 degrees, the same as 20 to the right.
    const double right = (path.bearingDeg - gz.bearingDeg) * kDegree;  // the angle from the axis, clockwise
    return {path.miles * std::cos(right), path.miles * std::sin(right)};
}

std::optional<int> innermostHolding(const std::array<FalloutContour, kContourCount>& contours,
                                    PlanePoint point, double maxRadiusMiles) {
    for (int i = 0; i < kContourCount; ++i)
        if (contourHolds(contours[std::size_t(i)], point, maxRadiusMiles)) return i;
    return std::nullopt;
}

PlaceRate placeRate(const std::array<FalloutContour, kContourCount>& contours, PlanePoint point,
                    double maxRadiusMiles) {
    using fallout::Bound;
    const double distance = std::hypot(point.x, point.y);
    double inner = 0;  // how far the outline inside the one at hand reaches along the line
    for (int i = 0; i < kContourCount; ++i) {
        const double rate = kContourRates[i];
        // Taking the larger reach keeps the outlines nested. If this contour reaches 5 miles where
        // the one inside reached 6, the outline stays at 6, and a point that got this far is
        // already beyond it.
        const double outline = std::max(inner, contourReach(contours[std::size_t(i)], point, maxRadiusMiles));
        if (distance <= outline) {
            if (i == 0) return {0, {rate, Bound::AtLeast}, {{{rate}, {rate, Bound::AtLeast}}}};
            const double above = kContourRates[i - 1];
            // inner < distance <= outline, and inner > 0: the circles have a width.
            return {i, {fallout::logLogRate(above, inner, rate, outline, distance)}, {{{rate}, {above}}}};
        }
        inner = outline;
    }
    const double outermost = kContourRates[kContourCount - 1];
    return {std::nullopt, {outermost, Bound::AtMost}, {{{0}, {outermost}}}};
}

std::vector<Isochrone> arrivalIsochrones(const EffectsResult& effects, double windMph) {
    const FalloutContour& outer = effects.falloutContours[kContourCount - 1];
    const double cloud = fallout::cloudRadiusMiles(effects);
    const double wind = windWithDefault(float(windMph));
    std::vector<Isochrone> out;
    for (const double hours : kIsochroneHours) {
        Isochrone iso;
        iso.hours = hours;
        iso.radiusMiles = cloud + wind * hours;
        const ReachingDirections within = directionsReaching(outer, iso.radiusMiles);
        double from = 0, to = 0;
        int steps = 0;
        switch (within.kind) {
        case ReachingDirections::Kind::None:
            // Moves on to the next hour, not merely out of the switch, so no empty isochrone is
            // stored.
            continue;
        case ReachingDirections::Kind::All:
            from = -kPi;
            to = kPi;
            steps = kCirclePoints;
            iso.closed = true;
            break;
        case ReachingDirections::Kind::AroundAxis:
            if (!(within.halfAngle > 0)) continue;  // the tip alone: no arc
            from = -within.halfAngle;
            to = within.halfAngle;
            // A span of 20.5 degrees gives 21 steps; one of 6 degrees is raised to 8, so that a
            // short arc still looks curved.
            steps = std::max(8, int(std::ceil((to - from) / kArcStep)));
            break;
        }
        for (int k = 0; k <= steps; ++k) {
            const double theta = k == steps ? to : from + (to - from) * k / steps;
            iso.points.push_back({iso.radiusMiles * std::cos(theta), iso.radiusMiles * std::sin(theta)});
        }
        // The sines of -pi and pi round to opposite signs, so the first point is copied to close
        // the circle exactly.
        if (iso.closed) iso.points.back() = iso.points.front();
        out.push_back(std::move(iso));
    }
    return out;
}

LonLat mapPoint(PlanePoint point, const GroundZero& gz) {
    const double left = std::atan2(point.y, point.x) / kDegree;
    // Bearings grow clockwise and the plane's angles counter-clockwise, hence the subtraction:
    // with the axis at 90, a point straight to the left lies at bearing 0.
    return destination({gz.longitudeDeg, gz.latitudeDeg}, gz.bearingDeg - left, std::hypot(point.x, point.y));
}

std::vector<std::vector<LonLat>> mapLines(const std::vector<PlanePoint>& line, const GroundZero& gz) {
    std::vector<std::vector<LonLat>> pieces(1);
    for (const PlanePoint& p : line) {
        const LonLat next = mapPoint(p, gz);
        std::vector<LonLat>& piece = pieces.back();
        if (!piece.empty() && std::fabs(next.lon - piece.back().lon) > 180) {
            // Across the antimeridian: the crossing's latitude, by the
            // longitudes taken continuous.
            const LonLat last = piece.back();
            const double edge = last.lon > 0 ? 180.0 : -180.0;
            const double lifted = next.lon + (last.lon > 0 ? 360.0 : -360.0);
            // From 179 to -179 the edge is 180 and the lifted longitude 181, so t is 0.5 and the
            // cut takes the mean latitude.
            const double t = (edge - last.lon) / (lifted - last.lon);
            const double lat = last.lat + t * (next.lat - last.lat);
            piece.push_back({edge, lat});
            pieces.push_back({{-edge, lat}});
        }
        // Goes through pieces.back() again because a cut has added a new piece and may have left
        // the reference above dangling.
        pieces.back().push_back(next);
    }
    // Both sides of a cut hold at least two points, so this drops only the piece of an empty or
    // single-point line.
    std::erase_if(pieces, [](const std::vector<LonLat>& piece) { return piece.size() < 2; });
    return pieces;
}

}  // namespace kestravo::plume
