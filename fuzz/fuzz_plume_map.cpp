// The map's geometry for any accepted yield, windspeed, ground zero and
// bearing: every ring of every contour closed, counter-clockwise, within
// -180..180 and -90..90, and the farthest point of each contour from ground
// zero, by the inverse geodesic, at its downwind distance, or at the map's
// cut for a contour longer than that (0.1 %). A contour with no ring must
// hold both poles, which no flat map can, or be finer than the map resolves.
//
// The input: five fractions (four bytes each) for the yield (log-scaled
// from the smallest single to the largest accepted), the windspeed, the
// latitude, the longitude and the bearing, then a byte that puts ground zero
// exactly on a pole, the equator or the antimeridian.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzBytes.h"
#include "model/Effects.h"
#include "model/Scenario.h"
#include "plume/Outline.h"
#include "plume/Sphere.h"

namespace {

using namespace kestravo;
using kestravo::fuzz::Bytes;
using kestravo::fuzz::check;

constexpr double kDeg = 3.14159265358979323846 / 180;
// Below this (1e-6 miles, 1.6 mm) a contour, or the downwind ellipse that
// gives its reach, is finer than the map is promised to resolve: an ellipse
// that narrow may fold flat onto a line in doubles and be dropped as a sliver
// of no area, and only the ring rules apply.
constexpr double kSmallestReach = 1e-6;

double fraction(Bytes& in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | in.byte();
    return v / 4294967295.0;
}

// Whether the contour, set down at ground zero, holds a point: the union of
// the circle and the downwind ellipse, no farther than the map's limit.
bool holds(const FalloutContour& c, const GroundZero& gz, plume::LonLat p) {
    const plume::GeodesicPath path = plume::geodesicBetween({gz.longitudeDeg, gz.latitudeDeg}, p);
    const double d = path.miles;
    if (d > std::min(double(c.downwindMiles), plume::mapLimitMiles())) return false;
    if (d <= c.gzWidthMiles / 2.0) return true;
    const double theta = (gz.bearingDeg - path.bearingDeg) * kDeg;
    const double x = d * std::cos(theta), y = d * std::sin(theta);
    const double a = c.downwindMiles / 2.0, b = c.widthMiles / 2.0;
    return b > 0 && (x - a) * (x - a) / (a * a) + y * y / (b * b) <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const double lo = std::log(1.4e-45), hi = std::log(199999.0);
    const Scenario scenario{float(std::exp(lo + fraction(in) * (hi - lo))), float(8 + 37 * fraction(in))};
    if (judgeYield(scenario.yieldKt) == YieldVerdict::NotPositive ||
        judgeYield(scenario.yieldKt) == YieldVerdict::Refused ||
        judgeWind(scenario.windMph) != WindVerdict::Accepted)
        return 0;
    GroundZero gz{-90 + 180 * fraction(in), -180 + 360 * fraction(in), 360 * fraction(in)};
    switch (in.byte() % 8) {
    case 1:
        gz.latitudeDeg = 90;
        break;
    case 2:
        gz.latitudeDeg = -90;
        break;
    case 3:
        gz.latitudeDeg = 0;
        break;
    case 4:
        gz.longitudeDeg = 180;
        break;
    case 5:
        gz.longitudeDeg = -180;
        break;
    default:
        break;
    }
    const EffectsResult effects = effectsOf(scenario);
    const plume::LonLat origin{gz.longitudeDeg, gz.latitudeDeg};
    for (int i = 0; i < kContourCount; ++i) {
        const FalloutContour& c = effects.falloutContours[std::size_t(i)];
        const auto rings = plume::mapRings(plume::contourOutline(c, plume::mapLimitMiles()), gz);
        const auto where = [&] {
            char text[160];
            std::snprintf(text, sizeof text, "%.9g kt %.9g mph at %.17g,%.17g bearing %.17g, ",
                          double(scenario.yieldKt), double(scenario.windMph), gz.latitudeDeg, gz.longitudeDeg,
                          gz.bearingDeg);
            return text + plume::contourName(i);
        };
        double farthest = 0;
        for (const plume::Ring& ring : rings) {
            check(ring.size() >= 4 && ring.front().lon == ring.back().lon &&
                      ring.front().lat == ring.back().lat,
                  "a ring is closed", where);
            check(plume::signedArea2(ring) > 0, "a ring is counter-clockwise", where);
            for (const plume::LonLat& p : ring) {
                check(p.lon >= -180 && p.lon <= 180 && p.lat >= -90 && p.lat <= 90, "positions on the map",
                      [&] {
                          return where() + ": " + std::to_string(p.lon + 180) + " east of -180, " +
                                 std::to_string(p.lat);
                      });
                farthest = std::max(farthest, plume::geodesicBetween(origin, p).miles);
            }
        }
        const double reach = std::min(double(c.downwindMiles), plume::mapLimitMiles());
        const bool ellipseReaches = c.downwindMiles > c.gzWidthMiles / 2.0f;
        const bool resolved = reach >= kSmallestReach && (!ellipseReaches || c.widthMiles >= kSmallestReach);
        if (rings.empty()) {
            check(!resolved || (holds(c, gz, {0, 90}) && holds(c, gz, {0, -90})),
                  "a contour without a ring holds both poles", where);
        } else if (!resolved) {
            // No farther than its circle or its ellipse reaches.
            const double most = std::max(reach, c.gzWidthMiles / 2.0);
            check(farthest <= most * (1 + 1e-6) + kSmallestReach * 1e-3, "a fine contour within its reach",
                  [&] { return where() + ": " + std::to_string(farthest) + " of " + std::to_string(most); });
        } else {
            check(std::fabs(farthest - reach) <= 1e-3 * reach,
                  "the farthest point at the distance or the cut",
                  [&] { return where() + ": " + std::to_string(farthest) + " of " + std::to_string(reach); });
        }
    }
    return 0;
}
