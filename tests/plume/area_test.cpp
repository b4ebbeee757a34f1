// The ground a contour covers: the plane's closed form against an
// integration of its own, the map's geodesic polygons against the plane, a
// polar cap and a plume thousands of miles long against the ellipsoid's and
// the sphere's own formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/Effects.h"
#include "plume/Area.h"
#include "plume/Outline.h"
#include "plume/Sphere.h"

namespace kestravo::plume {
namespace {

constexpr double kPi = std::numbers::pi;

// The union's area as circle + ellipse - their overlap, the overlap summed
// over thin strips across the axis (each strip the shorter of the two
// chords), by the midpoint rule on the strips where both shapes lie.
double unionAreaByStrips(const FalloutContour& c) {
    const double r = c.gzWidthMiles / 2.0, a = c.downwindMiles / 2.0, b = c.widthMiles / 2.0;
    const double from = 0, to = std::min(r, 2 * a);
    const int strips = 400000;
    double overlap = 0;
    for (int k = 0; k < strips; ++k) {
        const double x = from + (to - from) * (k + 0.5) / strips;
        const double circle = std::sqrt(std::max(0.0, r * r - x * x));
        const double u = (x - a) / a;
        const double ellipse = b * std::sqrt(std::max(0.0, 1 - u * u));
        overlap += 2 * std::min(circle, ellipse);
    }
    overlap *= (to - from) / strips;
    return kPi * r * r + kPi * a * b - overlap;
}

TEST(ContourArea, OnThePlaneIsTheUnionOfCircleAndEllipse) {
    struct Case {
        const char* what;
        FalloutContour contour;
        double expected;
    };
    const Case shapes[] = {
        {"the circle alone", {0, 0, 2}, kPi},
        {"an ellipse of no width", {10, 0, 2}, kPi},
        {"the ellipse alone", {10, 2, 0}, kPi * 5 * 1},
        {"the ellipse inside the circle", {1, 0.5f, 3}, kPi * 1.5 * 1.5},
    };
    for (const Case& k : shapes) EXPECT_NEAR(contourAreaSquareMiles(k.contour), k.expected, 1e-12) << k.what;

    // Wider than long (two crossings on each side) and the model's contours
    // from the smallest yields to the largest, against the strips.
    std::vector<FalloutContour> contours = {{2, 6, 2.5f}, {2, 6, 0.5f}, {2, 2, 1}};
    for (const float yield : {1e-10f, 0.001f, 1.0f, 20.0f, 1000.0f, 199999.0f})
        for (const float wind : {8.0f, 15.0f, 45.0f})
            for (const FalloutContour& c : effectsOf({yield, wind}).falloutContours) contours.push_back(c);
    for (const FalloutContour& c : contours) {
        const double area = contourAreaSquareMiles(c);
        EXPECT_NEAR(area, unionAreaByStrips(c), 1e-7 * area)
            << c.downwindMiles << " " << c.widthMiles << " " << c.gzWidthMiles;
    }
}

TEST(ContourArea, OnTheMapAgreesWithThePlaneAwayFromThePoles) {
    // Contours up to 1000 miles and from 1e-5 square miles (26 m2), ground
    // zero from the equator to 80 degrees, across the antimeridian too (the
    // cut pieces added up). The outline's chords take about 0.07 % off.
    const GroundZero places[] = {{0, 10, 90},      {40.75, -73.99, 60}, {-33.9, 151.2, 200},
                                 {60, 179.95, 90}, {-70, -179.9, 270},  {80, 30, 0}};
    int compared = 0, cut = 0;
    for (const float yield : {0.01f, 1.0f, 20.0f, 1000.0f})
        for (const float wind : {8.0f, 15.0f, 45.0f})
            for (const FalloutContour& c : effectsOf({yield, wind}).falloutContours) {
                const double plane = contourAreaSquareMiles(c);
                if (c.downwindMiles > 1000 || plane < 1e-5) continue;
                const auto outline = contourOutline(c, mapLimitMiles());
                EXPECT_LT(outlineAreaSquareMiles(outline), plane);
                for (const GroundZero& gz : places) {
                    const auto rings = mapRings(outline, gz);
                    cut += rings.size() > 1;
                    ++compared;
                    EXPECT_NEAR(mapAreaSquareMiles(rings), plane, 0.005 * plane)
                        << yield << " kt " << wind << " mph, " << c.downwindMiles << " mi at "
                        << gz.latitudeDeg << "," << gz.longitudeDeg;
                }
            }
    EXPECT_GT(cut, 20);  // the antimeridian's pieces were among them
    EXPECT_GT(compared, 200);
}

// The area of the WGS84 ellipsoid north of a latitude: 2 pi a^2 (1 - e^2)
// (q(90) - q(lat)) / 2, q the authalic function.
double capSquareMiles(double latDeg) {
    const double a = 6378.137 / kKmPerMile, f = 1 / 298.257223563, e2 = f * (2 - f), e = std::sqrt(e2);
    const auto q = [&](double s) {
        return s / (1 - e2 * s * s) + std::log((1 + e * s) / (1 - e * s)) / (2 * e);
    };
    return kPi * a * a * (1 - e2) * (q(1) - q(std::sin(latDeg * kPi / 180)));
}

TEST(ContourArea, ARingAroundAPoleCoversItsCap) {
    // A circle 600 miles across the pole is the cap above a parallel; the
    // ring's chords, five degrees of longitude each, take about 0.13 % off.
    const FalloutContour circle{10, 5, 1200};
    for (const double pole : {90.0, -90.0}) {
        const auto rings = mapRings(contourOutline(circle, mapLimitMiles()), {pole, 20, 45});
        ASSERT_EQ(rings.size(), 1u);
        const double edge = destination({20, pole}, 0, 600).lat;
        const double cap = capSquareMiles(std::fabs(edge));
        const double area = mapAreaSquareMiles(rings);
        EXPECT_LT(area, cap);
        EXPECT_NEAR(area, cap, 0.002 * cap) << pole;
    }
    // A plume whose ring goes round the pole from ground zero beside it
    // covers what it covers at 45 degrees.
    const FalloutContour c = effectsOf({1000.0f, 15.0f}).falloutContours[7];
    const auto around = mapRings(contourOutline(c, mapLimitMiles()), {89, 10, 0});
    ASSERT_EQ(around.size(), 1u);
    const double away = mapAreaSquareMiles(mapRings(contourOutline(c, mapLimitMiles()), {45, 10, 0}));
    EXPECT_NEAR(mapAreaSquareMiles(around), away, 0.002 * away);
}

TEST(ContourArea, APlumeThousandsOfMilesLongCoversLessGroundThanThePlane) {
    // Laid on a curved surface by distance and direction from ground zero, a
    // figure covers less than on the plane: on a sphere, R^2 (1 - cos(rho /
    // R)) for each direction's reach rho, against rho^2 / 2. The map follows
    // the sphere of the same area (6371.007 km) to within its flattening.
    const FalloutContour c = effectsOf({10000.0f, 45.0f}).falloutContours[7];
    ASSERT_GT(c.downwindMiles, 5000);
    const auto outline = contourOutline(c, mapLimitMiles());
    const double radius = 6371.0072 / kKmPerMile;
    double sphere = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        // The fan of the outline's chords, each triangle's reach taken at
        // its middle.
        const PlanePoint& p = outline[i];
        const PlanePoint& q = outline[(i + 1) % outline.size()];
        const double angle = std::remainder(std::atan2(q.y, q.x) - std::atan2(p.y, p.x), 2 * kPi);
        const double reach = std::hypot(0.5 * (p.x + q.x), 0.5 * (p.y + q.y));
        sphere += angle * radius * radius * (1 - std::cos(reach / radius));
    }
    const double plane = contourAreaSquareMiles(c);
    const double map = mapAreaSquareMiles(mapRings(outline, {30, -100, 60}));
    EXPECT_LT(map, 0.93 * plane);  // 8 % less
    EXPECT_NEAR(map, sphere, 0.003 * sphere);
}

}  // namespace
}  // namespace kestravo::plume
