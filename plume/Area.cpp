#include "plume/Area.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plume/Geodesy.h"

namespace kestravo::plume {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSquareMetresPerSquareMile = 1e6 * kSquareKmPerSquareMile;

}  // namespace

double contourAreaSquareMiles(const FalloutContour& contour) {
    const double r = double(contour.gzWidthMiles) / 2;
    const double a = double(contour.downwindMiles) / 2;  // the ellipse's semi-axis along the axis
    const double b = double(contour.widthMiles) / 2;     // and across it
    const double circle = kPi * r * r;
    if (!(a > 0) || !(b > 0)) return circle;
    // The ellipse as x = a + a cos u, y = b sin u, ground zero at u = pi. Its
    // squared distance from ground zero less r * r, in c = cos u:
    //   f(c) = (a^2 - b^2) c^2 + 2 a^2 c + a^2 + b^2 - r^2,  f(-1) = -r^2 <= 0,
    // so the ellipse is outside the circle on one interval of c, from a
    // root up to 1, or up to the other root when the ellipse is wider than
    // long.
    const double a2 = a * a, b2 = b * b, r2 = r * r;
    const double d = b2 * b2 + r2 * (a2 - b2);
    if (d < 0) return circle;  // wider than long, and never out of the circle
    const double root = std::sqrt(d);
    // The lower end of c's interval, with 1 + c and 1 - c worked out
    // without cancelling, for a thin ellipse's c lies near -1.
    const double onePlus = std::clamp((r2 - b2 + root) / (a2 + root), 0.0, 2.0);
    const double cLow = onePlus - 1;
    const double cHigh = a2 < b2 ? std::min(1.0, (a2 + root) / (b2 - a2)) : 1.0;
    if (!(cLow < cHigh)) return circle;
    // The ends as parameters u, with their sines, and the directions they
    // lie in seen from ground zero: atan2(b sin u, a (1 + cos u)).
    const double uTo = 2 * std::atan2(std::sqrt(2 - onePlus), std::sqrt(onePlus));
    const double sinTo = std::sqrt(onePlus * (2 - onePlus));
    const double directionTo = std::atan2(b * sinTo, a * onePlus);
    double uFrom = 0, sinFrom = 0, directionFrom = 0;
    if (cHigh < 1) {
        uFrom = std::acos(cHigh);
        sinFrom = std::sqrt(1 - cHigh * cHigh);
        directionFrom = std::atan2(b * sinFrom, a * (1 + cHigh));
    }
    // Swept from ground zero, the ellipse's arc from uFrom to uTo covers
    // ab/2 (u + sin u) between them (x dy - y dx = ab (1 + cos u) du); on
    // both sides of the axis, less the circle's sectors in the same
    // directions.
    const double arcs = a * b * ((uTo - uFrom) + (sinTo - sinFrom));
    const double sectors = r2 * (directionTo - directionFrom);
    return circle + arcs - sectors;
}

double outlineAreaSquareMiles(const std::vector<PlanePoint>& outline) {
    double sum = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const PlanePoint& p = outline[i];
        const PlanePoint& q = outline[(i + 1) % outline.size()];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum / 2;
}

double mapAreaSquareMiles(const std::vector<Ring>& rings) {
    double squareMetres = 0;
    for (const Ring& ring : rings)
        if (!ring.empty()) squareMetres += geodesy().polygonArea(ring.data(), ring.size() - 1);
    return squareMetres / kSquareMetresPerSquareMile;
}

}  // namespace kestravo::plume
