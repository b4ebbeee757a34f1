#include "plume/Outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestravo::plume {

namespace {

constexpr double kPi = std::numbers::pi;

// How many directions sample the circle, and how many points of the ellipse
// (evenly in its parameter, so the long thin tip is followed closely).
constexpr int kCircleSamples = 72;
constexpr int kEllipseSamples = 96;

struct Shape {
    double circleRadius;  // half the GZ width
    double semiMajor;     // half the downwind distance, along the axis
    double semiMinor;     // half the width
    double downwind;
};

// Distance from ground zero to the ellipse's edge in direction theta
// (radians from the downwind axis). Ground zero lies on the ellipse's edge,
// so every direction that points upwind meets it only there.
double ellipseReach(const Shape& s, double theta) {
    if (theta == 0) return s.downwind;
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    if (c <= 0 || s.semiMajor <= 0 || s.semiMinor <= 0) return 0;
    const double a = s.semiMajor;
    const double b2 = s.semiMinor * s.semiMinor;
    return 2 * a * b2 * c / (b2 * c * c + a * a * sn * sn);
}

double reach(const Shape& s, double theta, double limit) {
    const double r = std::max(s.circleRadius, ellipseReach(s, theta));
    return limit >= 0 ? std::min(r, limit) : r;
}

// The direction in (0, pi/2) at which the ellipse's reach falls to `radius`,
// by bisection, when it does (the reach is D straight downwind and falls to 0
// at right angles).
bool directionAtReach(const Shape& s, double radius, double& theta) {
    if (!(radius > 0) || !(s.downwind > radius)) return false;
    double lo = 0, hi = kPi / 2;
    for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
        const double mid = 0.5 * (lo + hi);
        (ellipseReach(s, mid) > radius ? lo : hi) = mid;
    }
    theta = 0.5 * (lo + hi);
    return true;
}
Shape shapeOf(const FalloutContour& contour) {
    return {double(contour.gzWidthMiles) / 2, double(contour.downwindMiles) / 2,
            double(contour.widthMiles) / 2, double(contour.downwindMiles)};
}

}  // namespace

std::string contourName(int i) { return std::to_string(kContourRates[i]) + " R/HR"; }

std::vector<PlanePoint> contourOutline(const FalloutContour& contour, double maxRadiusMiles) {
    const Shape s = shapeOf(contour);
    std::vector<double> directions;
    directions.reserve(kCircleSamples + kEllipseSamples + 8);
    for (int k = 0; k < kCircleSamples; ++k) directions.push_back(-kPi + 2 * kPi * k / kCircleSamples);
    for (int k = 1; k < kEllipseSamples; ++k) {
        const double t = 2 * kPi * k / kEllipseSamples;
        directions.push_back(std::atan2(s.semiMinor * std::sin(t), s.semiMajor * (1 - std::cos(t))));
    }
    directions.push_back(0);  // the downwind tip
    // The corners: where the ellipse leaves the circle, and where it meets the limit.
    double theta = 0;
    if (directionAtReach(s, s.circleRadius, theta)) {
        directions.push_back(theta);
        directions.push_back(-theta);
    }
    if (maxRadiusMiles >= 0 && directionAtReach(s, maxRadiusMiles, theta)) {
        directions.push_back(theta);
        directions.push_back(-theta);
    }
    std::sort(directions.begin(), directions.end());
    directions.erase(
        std::unique(directions.begin(), directions.end(), [](double a, double b) { return b - a < 1e-12; }),
        directions.end());
    std::vector<PlanePoint> outline;
    outline.reserve(directions.size());
    for (const double d : directions) {
        const double r = reach(s, d, maxRadiusMiles);
        if (d == 0) {
            outline.push_back({r, 0});
        } else {
            outline.push_back({r * std::cos(d), r * std::sin(d)});
        }
    }
    return outline;
}

double contourReach(const FalloutContour& contour, PlanePoint direction, double maxRadiusMiles) {
    const double theta = direction.y == 0 && direction.x >= 0 ? 0.0 : std::atan2(direction.y, direction.x);
    return reach(shapeOf(contour), theta, maxRadiusMiles);
}

bool contourHolds(const FalloutContour& contour, PlanePoint point, double maxRadiusMiles) {
    return std::hypot(point.x, point.y) <= contourReach(contour, point, maxRadiusMiles);
}

ReachingDirections directionsReaching(const FalloutContour& contour, double radiusMiles) {
    const Shape s = shapeOf(contour);
    using Kind = ReachingDirections::Kind;
    if (radiusMiles <= s.circleRadius) return {Kind::All, kPi};
    if (radiusMiles > s.downwind) return {Kind::None, 0};
    double theta = 0;
    if (!directionAtReach(s, radiusMiles, theta)) return {Kind::AroundAxis, 0};  // the tip alone
    return {Kind::AroundAxis, theta};
}

}  // namespace kestravo::plume
