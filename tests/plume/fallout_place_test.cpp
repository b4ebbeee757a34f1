// Fallout at a place: the point's frame from the map, the contours that hold
// it, and the arrival isochrones on the plane and on the map.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/Effects.h"
#include "model/Fallout.h"
#include "plume/FalloutPlace.h"

namespace kestravo::plume {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(FalloutPlace, HoldsIsTheOutlinesOwnEdge) {
    // Just inside and just outside every vertex of every outline, at yields
    // where the circle and the ellipse take turns at being the edge.
    for (const float yield : {0.01f, 20.0f, 100000.0f}) {
        const EffectsResult r = effectsOf({yield, 15.0f});
        for (const FalloutContour& c : r.falloutContours) {
            for (const PlanePoint& p : contourOutline(c)) {
                SCOPED_TRACE(p.x);
                EXPECT_TRUE(contourHolds(c, {p.x * (1 - 1e-9), p.y * (1 - 1e-9)}));
                EXPECT_FALSE(contourHolds(c, {p.x * (1 + 1e-9), p.y * (1 + 1e-9)}));
            }
        }
    }
}

TEST(FalloutPlace, TheInnermostContourHoldingAPoint) {
    const EffectsResult r = effectsOf({20.0f, 15.0f});
    const auto& c = r.falloutContours;
    const double tip100 = c[3].downwindMiles, gz1 = c[7].gzWidthMiles / 2.0;
    struct Case {
        const char* where;
        PlanePoint point;
        std::optional<int> inner;
    };
    const Case cases[] = {
        {"ground zero", {0, 0}, 0},
        {"the 100 R/HR tip", {tip100, 0}, 3},
        {"just past it", {tip100 + 1e-6, 0}, 4},
        {"upwind, inside the 1 R/HR circle only", {-0.99 * gz1, 0}, 7},
        {"upwind, beyond every circle", {-1.01 * gz1, 0}, std::nullopt},
        {"beyond the 1 R/HR tip", {154.01, 0}, std::nullopt},
        {"off the axis at 100 miles, inside the 3 R/HR ellipse", {100, -3}, 6},
        {"off the axis at 100 miles, inside the 1 R/HR ellipse only", {100, -5}, 7},
        {"off the axis at 100 miles, beyond it", {100, 7}, std::nullopt},
        {"half way to the 30 R/HR tip, a mile to the right", {30.8, -1}, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        EXPECT_EQ(innermostHolding(c, k.point), k.inner);
    }
    // A limit cuts the contour as the map does.
    EXPECT_EQ(innermostHolding(c, {100, 0}, 99.0), std::nullopt);
}

TEST(FalloutPlace, APointOfTheMapIsPlacedByDistanceAndAngleFromTheAxis) {
    struct Case {
        GroundZero gz;
        PlumePoint point;
    };
    const Case cases[] = {
        {{30, -140, 60}, {100, 0}},
        {{30, -140, 60}, {50, 12}},  // to the right
        {{30, -140, 60}, {-2, -3}},  // upwind, to the left
        {{-33.9, 151.2, 300}, {1234.5, -200}},
        {{10, 179.5, 90}, {80, 5}},  // across the antimeridian
        {{90, 30, 0}, {500, 40}},    // at a pole, the bearing from the meridian of 30
        {{-89.9, 0, 180}, {300, -300}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.gz.latitudeDeg);
        const LonLat at = mapPoint(k.point.plane(), k.gz);
        const PlumePoint back = plumePointOf(k.gz, at);
        EXPECT_NEAR(back.downwindMiles, k.point.downwindMiles, 1e-6);
        EXPECT_NEAR(back.crosswindMiles, k.point.crosswindMiles, 1e-6);
    }
    // Straight east of a ground zero on the equator, with the wind to the
    // north: a quarter of the equator (a = 6378.137 km), all of it to the right.
    const PlumePoint east = plumePointOf({0, 0, 0}, {90, 0});
    EXPECT_NEAR(east.downwindMiles, 0, 1e-9);
    EXPECT_NEAR(east.crosswindMiles, 6378.137 * std::numbers::pi / 2 / kKmPerMile, 1e-9);
}

TEST(FalloutPlace, IsochronesAreArcsOfTheCloudsEdgeInsideTheOuterContour) {
    struct Case {
        float yield, wind;
        std::vector<double> hours;  // those whose arc falls inside the 1 R/HR contour
    };
    // 20 kt: cloud radius 3.41 mi, 1 R/HR tip 154 mi at 15 mph (6 h: 93.4
    // mi; 12 h: 183.4) and 308 mi at 45 mph (6 h: 273.4; 12 h: 543.4).
    const Case cases[] = {
        {20, 15, {1, 2, 3, 6}},
        {20, 45, {1, 2, 3, 6}},
        {0.01f, 8, {}},
        {10000, 30, {1, 2, 3, 6, 12, 24, 48}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.yield);
        const EffectsResult r = effectsOf({k.yield, k.wind});
        const FalloutContour& outer = r.falloutContours[kContourCount - 1];
        const double cloud = fallout::cloudRadiusMiles(r);
        const std::vector<Isochrone> isos = arrivalIsochrones(r, k.wind);
        std::vector<double> hours;
        for (const Isochrone& iso : isos) {
            SCOPED_TRACE(iso.hours);
            hours.push_back(iso.hours);
            EXPECT_NEAR(iso.radiusMiles, cloud + k.wind * iso.hours, 1e-9);
            EXPECT_LE(iso.radiusMiles, outer.downwindMiles);
            ASSERT_GE(iso.points.size(), 9u);
            for (const PlanePoint& p : iso.points) {
                EXPECT_NEAR(std::hypot(p.x, p.y), iso.radiusMiles, 1e-9 * iso.radiusMiles);
                EXPECT_TRUE(contourHolds(outer, {p.x * (1 - 1e-9), p.y * (1 - 1e-9)}));
            }
            if (!iso.closed) {
                // The arc ends on the contour's edge, right of the axis first.
                for (const PlanePoint& end : {iso.points.front(), iso.points.back()})
                    EXPECT_FALSE(contourHolds(outer, {end.x * 1.0001, end.y * 1.0001}));
                EXPECT_LT(iso.points.front().y, 0);
                EXPECT_GT(iso.points.back().y, 0);
            }
        }
        EXPECT_EQ(hours, k.hours);
    }
}

TEST(FalloutPlace, TheDirectionsInWhichAContourReachesARadius) {
    const FalloutContour c{100, 10, 8};  // circle radius 4, ellipse 100 by 10
    using Kind = ReachingDirections::Kind;
    struct Case {
        double radius;
        Kind kind;
    };
    const Case cases[] = {{0, Kind::All},         {4, Kind::All},          {4.01, Kind::AroundAxis},
                          {50, Kind::AroundAxis}, {100, Kind::AroundAxis}, {100.01, Kind::None}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.radius);
        const ReachingDirections d = directionsReaching(c, k.radius);
        EXPECT_EQ(d.kind, k.kind);
        if (d.kind != Kind::AroundAxis) continue;
        // The edge of the span is where the outline comes back to the radius.
        const PlanePoint edge{k.radius * std::cos(d.halfAngle), k.radius * std::sin(d.halfAngle)};
        EXPECT_TRUE(contourHolds(c, {edge.x * (1 - 1e-9), edge.y * (1 - 1e-9)}));
        EXPECT_FALSE(contourHolds(c, {edge.x * (1 + 1e-6), edge.y * (1 + 1e-6)}));
    }
    EXPECT_EQ(directionsReaching(c, 100).halfAngle, 0);  // the tip alone
}

TEST(FalloutPlace, AnArcAcrossTheAntimeridianIsCutThere) {
    const GroundZero gz{40, 179.0, 90};
    std::vector<PlanePoint> arc;
    for (int k = -80; k <= 80; ++k)
        arc.push_back({120 * std::cos(k * kPi / 180), 120 * std::sin(k * kPi / 180)});
    const auto pieces = mapLines(arc, gz);
    // Out across the antimeridian and back: three pieces, the middle one east of it.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].back().lon, 180.0);
    EXPECT_EQ(pieces[1].front().lon, -180.0);
    EXPECT_EQ(pieces[0].back().lat, pieces[1].front().lat);
    EXPECT_EQ(pieces[1].back().lon, -180.0);
    EXPECT_EQ(pieces[2].front().lon, 180.0);
    EXPECT_EQ(pieces[1].back().lat, pieces[2].front().lat);
    for (const auto& piece : pieces)
        for (const LonLat& p : piece) {
            EXPECT_GE(p.lon, -180.0);
            EXPECT_LE(p.lon, 180.0);
            if (std::fabs(p.lon) != 180.0) {
                EXPECT_NEAR(plumePointOf(gz, p).distanceMiles(), 120, 1e-6);
            }
        }
    EXPECT_EQ(mapLines(arc, {40, 0, 90}).size(), 1u);
}

}  // namespace
}  // namespace kestravo::plume
