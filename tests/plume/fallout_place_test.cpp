// Fallout at a place: the point's frame from the map, the contours that hold
// it, and the arrival isochrones on the plane and on the map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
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

// ---------------------------------------------------------------------------
// The H+1 rate at a place

using fallout::Bound;

TEST(PlaceRate, ATableOfPlaces) {
    const EffectsResult r = effectsOf({20.0f, 15.0f});
    const auto& c = r.falloutContours;
    const auto tip = [&](int i) { return double(c[std::size_t(i)].downwindMiles); };
    const auto circle = [&](int i) { return double(c[std::size_t(i)].gzWidthMiles) / 2; };
    struct Case {
        const char* where;
        PlanePoint point;
        std::optional<int> holding;
        double estimate;
        Bound bound;
        double low, high;
        Bound highBound;
    };
    // Upwind only the circles reach: between the 100 and 30 R/HR circles,
    // a third of the way on the logarithm of the distance.
    const double upwind = circle(3) * std::pow(circle(4) / circle(3), 1.0 / 3);
    const Case cases[] = {
        {"ground zero", {0, 0}, 0, 3000, Bound::AtLeast, 3000, 3000, Bound::AtLeast},
        {"half way to the 3000 R/HR tip",
         {tip(0) / 2, 0},
         0,
         3000,
         Bound::AtLeast,
         3000,
         3000,
         Bound::AtLeast},
        {"the 3000 R/HR tip", {tip(0), 0}, 0, 3000, Bound::Exact, 3000, 3000, Bound::AtLeast},
        {"half way on both logarithms to the 1000 R/HR tip",
         {std::sqrt(tip(0) * tip(1)), 0},
         1,
         std::sqrt(3e6),
         Bound::Exact,
         1000,
         3000,
         Bound::Exact},
        {"the 100 R/HR tip", {tip(3), 0}, 3, 100, Bound::Exact, 100, 300, Bound::Exact},
        {"upwind", {-upwind, 0}, 4, 100 * std::pow(0.3, 1.0 / 3), Bound::Exact, 30, 100, Bound::Exact},
        {"upwind, on the 1 R/HR circle", {-circle(7), 0}, 7, 1, Bound::Exact, 1, 3, Bound::Exact},
        {"beyond the 1 R/HR tip", {tip(7) * 1.01, 0}, std::nullopt, 1, Bound::AtMost, 0, 1, Bound::Exact},
        {"off the axis beyond the 1 R/HR ellipse",
         {100, 7},
         std::nullopt,
         1,
         Bound::AtMost,
         0,
         1,
         Bound::Exact},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        const PlaceRate p = placeRate(c, k.point);
        EXPECT_EQ(p.holding, k.holding);
        EXPECT_EQ(p.holding, innermostHolding(c, k.point));
        EXPECT_NEAR(p.estimate.value, k.estimate, 1e-9 * k.estimate);
        // The tip of the innermost contour is its rate; the point inside it only a bound.
        if (k.bound == Bound::Exact && k.holding == 0) {
            EXPECT_EQ(p.estimate.bound, Bound::AtLeast);
        } else {
            EXPECT_EQ(p.estimate.bound, k.bound);
        }
        EXPECT_EQ(p.band[0].value, k.low);
        EXPECT_EQ(p.band[0].bound, Bound::Exact);
        EXPECT_EQ(p.band[1].value, k.high);
        EXPECT_EQ(p.band[1].bound, k.highBound);
    }
}

TEST(PlaceRate, OnTheAxisItIsTheAxisEstimate) {
    for (const float yield : {0.5f, 20.0f, 1000.0f, 150000.0f}) {
        const EffectsResult r = effectsOf({yield, 30.0f});
        const auto& c = r.falloutContours;
        const double first = c[0].downwindMiles, last = c[kContourCount - 1].downwindMiles;
        for (int k = 0; k <= 2000; ++k) {
            const double miles = first * std::pow(last / first, k / 2000.0);
            SCOPED_TRACE(miles);
            const auto axis = fallout::axisRate(c, miles);
            ASSERT_TRUE(axis);
            const PlaceRate p = placeRate(c, {miles, 0});
            EXPECT_NEAR(p.estimate.value, *axis, 1e-12 * *axis);
        }
    }
}

// Points spread over the plume and around it, the same every run.
std::vector<PlanePoint> scatter(const EffectsResult& r, int count) {
    const double far = r.falloutContours[kContourCount - 1].downwindMiles * 1.1;
    const double wide = r.falloutContours[kContourCount - 1].widthMiles;
    std::vector<PlanePoint> points;
    std::uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return double(state) / 4294967296.0;
    };
    for (int k = 0; k < count; ++k) {
        // Half of them near ground zero, where the contours crowd.
        const double scale = k % 2 ? far : far / 200;
        points.push_back({(next() * 1.1 - 0.1) * scale, (next() - 0.5) * std::max(wide, scale / 5)});
    }
    return points;
}

TEST(PlaceRate, TheEstimateLiesWithinTheBand) {
    for (const float yield : {0.01f, 20.0f, 1000.0f, 100000.0f}) {
        SCOPED_TRACE(yield);
        const EffectsResult r = effectsOf({yield, 15.0f});
        int within = 0;
        for (const PlanePoint& point : scatter(r, 4000)) {
            const PlaceRate p = placeRate(r.falloutContours, point);
            if (p.holding == 0 || !p.holding) {
                EXPECT_NE(p.estimate.bound, Bound::Exact);
                EXPECT_EQ(p.estimate.value, p.holding ? 3000 : 1);
                continue;
            }
            ++within;
            EXPECT_EQ(p.estimate.bound, Bound::Exact);
            EXPECT_GE(p.estimate.value, p.band[0].value * (1 - 1e-12));
            EXPECT_LT(p.estimate.value, p.band[1].value);
        }
        EXPECT_GT(within, 500);
    }
}

// The largest step of the logarithm of the estimate along a line in
// `steps` steps, and how many outlines the walk crosses.
struct Walk {
    double worst = 0;
    int crossings = 0;
};
Walk walk(const std::array<FalloutContour, kContourCount>& contours, PlanePoint from, PlanePoint to,
          int steps) {
    Walk w;
    double last = 0;
    std::optional<int> lastHolding;
    for (int k = 0; k <= steps; ++k) {
        const double t = double(k) / steps;
        const PlaceRate rate =
            placeRate(contours, {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
        const double now = std::log(rate.estimate.value);
        if (k > 0) {
            w.worst = std::max(w.worst, std::fabs(now - last));
            if (rate.holding != lastHolding) ++w.crossings;
        }
        last = now;
        lastHolding = rate.holding;
    }
    return w;
}

TEST(PlaceRate, AFineWalkAcrossTheContoursHasNoStep) {
    // Along lines across the plume: with ten times finer steps, the largest
    // step of the rate is ten times smaller, also where the line crosses an
    // outline; a step in the estimate would stay as large.
    for (const float yield : {20.0f, 1000.0f}) {
        const EffectsResult r = effectsOf({yield, 15.0f});
        const auto& c = r.falloutContours;
        const double tip1 = c[kContourCount - 1].downwindMiles, wide = c[kContourCount - 1].widthMiles;
        struct Line {
            const char* what;
            PlanePoint from, to;
        };
        const Line lines[] = {
            {"across the axis near the 300 R/HR tip",
             {c[2].downwindMiles * 0.9, -wide / 4},
             {c[2].downwindMiles * 0.9, wide / 4}},
            {"across the axis at a third of the plume", {tip1 / 3, -wide}, {tip1 / 3, wide}},
            {"from upwind along the axis", {-c[7].gzWidthMiles, 0}, {tip1 * 1.05, 0}},
            {"slanting out of the plume", {c[0].downwindMiles, 0}, {tip1 / 2, wide}},
            {"across ground zero",
             {-c[5].gzWidthMiles / 2, -c[5].gzWidthMiles / 2},
             {c[5].gzWidthMiles / 2, c[5].gzWidthMiles / 2}},
        };
        for (const Line& line : lines) {
            SCOPED_TRACE(line.what);
            const Walk coarse = walk(c, line.from, line.to, 20000);
            const Walk fine = walk(c, line.from, line.to, 200000);
            EXPECT_GE(fine.crossings, 3);  // the walk crosses outlines
            EXPECT_LT(fine.worst, coarse.worst / 5);
            EXPECT_LT(fine.worst, std::log(1.05));
        }
    }
}

TEST(PlaceRate, OnTheMapTheOutlinesStopAtTheLimit) {
    const EffectsResult r = effectsOf({100000.0f, 45.0f});
    const auto& c = r.falloutContours;
    const double limit = c[4].downwindMiles * 0.9;
    for (const PlanePoint& point : scatter(r, 2000)) {
        const PlaceRate p = placeRate(c, point, limit);
        EXPECT_EQ(p.holding, innermostHolding(c, point, limit));
    }
    // Downwind, past the limit, nothing holds the point; short of it, the
    // outlines cut at the limit meet there.
    EXPECT_FALSE(placeRate(c, {limit * 1.0001, 0}, limit).holding);
    EXPECT_EQ(placeRate(c, {limit, 0}, limit).holding, 4);
}

}  // namespace
}  // namespace kestravo::plume
