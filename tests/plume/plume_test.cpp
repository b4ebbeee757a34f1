// The plume's geometry: the outline of each contour, its place on the
// ellipsoid (antimeridian and poles included), and the drawing's layout, whose
// texts must stay apart at every yield and windspeed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>

#include "model/Effects.h"
#include "plume/Area.h"
#include "plume/FalloutPlace.h"
#include "plume/Layout.h"
#include "plume/Sphere.h"

namespace kestravo::plume {
namespace {

constexpr double kPi = std::numbers::pi;

constexpr float kYields[] = {0.001f, 1.0f, 20.0f, 1000.0f, 100000.0f, 199999.0f};
constexpr float kWinds[] = {8.0f, 15.0f, 45.0f};

// How far a point is inside (negative) or outside (positive) the union, as
// the smaller of the two shapes' implicit values.
double unionLevel(const FalloutContour& c, const PlanePoint& p) {
    const double r = c.gzWidthMiles / 2.0, a = c.downwindMiles / 2.0, b = c.widthMiles / 2.0;
    const double circle = std::hypot(p.x, p.y) / r - 1;
    const double ellipse = std::sqrt((p.x - a) * (p.x - a) / (a * a) + p.y * p.y / (b * b)) - 1;
    return std::min(circle, ellipse);
}

TEST(PlumeOutline, FollowsTheUnionOfCircleAndEllipseWithTheTipAtTheDownwindDistance) {
    for (const float yield : kYields) {
        for (const float wind : kWinds) {
            const EffectsResult e = effectsOf({yield, wind});
            for (int i = 0; i < kContourCount; ++i) {
                const FalloutContour& c = e.falloutContours[std::size_t(i)];
                SCOPED_TRACE(std::to_string(yield) + " kt, " + std::to_string(wind) + " mph, " +
                             std::to_string(kContourRates[i]) + " R/HR");
                const auto outline = contourOutline(c);
                ASSERT_GE(outline.size(), std::size_t(kMinOutlinePoints));
                double maxX = -1e300, minX = 1e300, maxY = 0, tipY = 1;
                double lastAngle = -10;
                for (const PlanePoint& p : outline) {
                    EXPECT_NEAR(unionLevel(c, p), 0, 1e-9) << p.x << "," << p.y;
                    if (p.x > maxX) {
                        maxX = p.x;
                        tipY = p.y;
                    }
                    minX = std::min(minX, p.x);
                    maxY = std::max(maxY, std::fabs(p.y));
                    // One turn around ground zero, counter-clockwise.
                    const double angle = std::atan2(p.y, p.x);
                    EXPECT_GT(angle, lastAngle);
                    lastAngle = angle;
                }
                EXPECT_DOUBLE_EQ(maxX, c.downwindMiles);
                EXPECT_EQ(tipY, 0);
                EXPECT_NEAR(minX, -c.gzWidthMiles / 2.0, 1e-9 * c.gzWidthMiles);
                // The widest part: the ellipse's minor axis or the circle.
                const double halfWidth = std::max(c.widthMiles, c.gzWidthMiles) / 2.0;
                EXPECT_NEAR(maxY, halfWidth, 0.01 * halfWidth);
                EXPECT_GT(outlineAreaSquareMiles(outline), 0);
            }
        }
    }
}

TEST(PlumeOutline, ALimitCutsTheContourAlongACircle) {
    const FalloutContour c = effectsOf({199999.0f, 45.0f}).falloutContours[7];
    const double limit = 0.5 * c.downwindMiles;
    const auto outline = contourOutline(c, limit);
    double farthest = 0;
    for (const PlanePoint& p : outline) farthest = std::max(farthest, std::hypot(p.x, p.y));
    EXPECT_NEAR(farthest, limit, 1e-9 * limit);
    EXPECT_GT(outlineAreaSquareMiles(outline), 0);
}

// Distances and bearings on the ellipsoid by the inverse problem, which
// GeographicLib solves apart from the direct one that places the map.
double distanceMiles(LonLat a, LonLat b) { return geodesicBetween(a, b).miles; }
double bearingDeg(LonLat a, LonLat b) { return std::fmod(geodesicBetween(a, b).bearingDeg + 360, 360); }

TEST(PlumeMap, DestinationFollowsTheGeodesicOnTheEllipsoid) {
    // A quarter of the equator (a = 6378.137 km) and a quarter meridian on
    // WGS84, in miles.
    const double equator = 6378.137 * kPi / 2 / kKmPerMile;
    const double meridian = 6214.933369940002;
    struct Case {
        LonLat from;
        double bearing, miles;
        LonLat expected;
    };
    const Case cases[] = {
        {{0, 0}, 90, equator, {90, 0}},
        {{0, 0}, 0, meridian, {0, 90}},
        {{10, 0}, 270, 2 * equator, {-170, 0}},
        {{-73.99, 40.75}, 180, 0, {-73.99, 40.75}},
        // At a pole the bearing counts from the meridian of the given longitude.
        {{30, 90}, 0, meridian, {-150, 0}},
        {{30, 90}, 90, meridian, {120, 0}},
        {{30, -90}, 0, meridian, {30, 0}},
        {{30, -90}, 90, meridian, {120, 0}},
        // Another implementation's direct problem (python3-geographiclib).
        {{151.2, -33.9}, 300, 1234.5, {134.35055508318672, -23.76794224740575}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.lat) + " " + std::to_string(c.bearing));
        const LonLat p = destination(c.from, c.bearing, c.miles);
        EXPECT_NEAR(p.lat, c.expected.lat, 1e-9);
        if (std::fabs(p.lat) < 89.999) {
            EXPECT_NEAR(std::remainder(p.lon - c.expected.lon, 360), 0, 1e-9);
        }
    }
    // The inverse problem gives the way back: length and bearing.
    const LonLat gz{151.2, -33.9};
    const LonLat p = destination(gz, 300, 1234.5);
    EXPECT_NEAR(distanceMiles(gz, p), 1234.5, 1e-9);
    EXPECT_NEAR(bearingDeg(gz, p), 300, 1e-9);
}

TEST(PlumeMap, TheMapStopsWhereAGeodesicStopsBeingTheShortestWay) {
    // From the equator along it, the geodesic is the shortest way up to pi
    // times the polar semi-axis (6356.752 km); the map's limit is just short
    // of that, and every other ground zero and bearing reaches farther.
    EXPECT_NEAR(mapLimitMiles(), 0.999 * kPi * 6356.752314245 / kKmPerMile, 1e-6);
    EXPECT_NEAR(antipodeMiles(), 2 * 6214.933369940002, 1e-6);
    // The ellipsoid's axis and flattening, written out without loading
    // GeographicLib, are its own to the last bit.
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    EXPECT_EQ(mapLimitMiles(),
              0.999 * kPi * wgs84.EquatorialRadius() * (1 - wgs84.Flattening()) / (1000 * kKmPerMile));
    for (const double lat : {0.0, 0.5, 30.0, -60.0, 89.9, 90.0})
        for (double bearing = 0; bearing < 360; bearing += 7.5) {
            const LonLat from{-20, lat};
            EXPECT_NEAR(distanceMiles(from, destination(from, bearing, mapLimitMiles())), mapLimitMiles(),
                        1e-6)
                << lat << " " << bearing;
        }
    // Past it, along the equator, a shorter way leads over the other side.
    const double travelled = 1.001 * mapLimitMiles() / 0.999;
    EXPECT_LT(distanceMiles({0, 0}, destination({0, 0}, 90, travelled)), travelled - 1);
}

void expectValidRings(const std::vector<Ring>& rings) {
    for (const Ring& ring : rings) {
        ASSERT_GE(ring.size(), 4u);
        EXPECT_EQ(ring.front().lon, ring.back().lon);
        EXPECT_EQ(ring.front().lat, ring.back().lat);
        EXPECT_GT(signedArea2(ring), 0);
        for (const LonLat& p : ring) {
            EXPECT_GE(p.lon, -180.0);
            EXPECT_LE(p.lon, 180.0);
            EXPECT_GE(p.lat, -90.0);
            EXPECT_LE(p.lat, 90.0);
        }
    }
}

double totalArea(const std::vector<Ring>& rings) {
    double sum = 0;
    for (const Ring& r : rings) sum += signedArea2(r);
    return sum;
}

TEST(PlumeMap, ARingLiesAtTheBearingWithItsFarthestPointAtTheDownwindDistance) {
    const EffectsResult e = effectsOf({20.0f, 15.0f});
    const GroundZero gz{40.75, -73.99, 60};
    for (const FalloutContour& c : e.falloutContours) {
        const auto rings = mapRings(contourOutline(c, mapLimitMiles()), gz);
        ASSERT_EQ(rings.size(), 1u);
        expectValidRings(rings);
        EXPECT_GE(rings[0].size(), std::size_t(kMinOutlinePoints) + 1);
        LonLat farthest{};
        double most = 0;
        for (const LonLat& p : rings[0]) {
            const double d = distanceMiles({gz.longitudeDeg, gz.latitudeDeg}, p);
            if (d > most) most = d, farthest = p;
        }
        EXPECT_NEAR(most, c.downwindMiles, 1e-6 * c.downwindMiles);
        EXPECT_NEAR(bearingDeg({gz.longitudeDeg, gz.latitudeDeg}, farthest), 60, 1e-6);
    }
}

TEST(PlumeMap, ACutPairsTheCrossingsAlongTheMeridian) {
    // A C open to the east, cut through its arms: four crossings; one piece
    // west (the back of the C), one for each arm east.
    const std::vector<LonLat> c = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {0, 3}};
    std::vector<std::vector<LonLat>> west, east;
    cutAlongMeridian(c, 2, west, east);
    auto area = [](std::vector<LonLat> ring) {
        ring.push_back(ring.front());
        return signedArea2(ring) / 2;
    };
    ASSERT_EQ(west.size(), 1u);
    ASSERT_EQ(east.size(), 2u);
    EXPECT_DOUBLE_EQ(area(west[0]), 5);
    EXPECT_DOUBLE_EQ(area(east[0]), 1);
    EXPECT_DOUBLE_EQ(area(east[1]), 1);
    // Cut through the back only: the whole C west of one cut, east of another.
    west.clear(), east.clear();
    cutAlongMeridian(c, 0.5, west, east);
    ASSERT_EQ(west.size(), 1u);
    ASSERT_EQ(east.size(), 1u);
    EXPECT_DOUBLE_EQ(area(west[0]) + area(east[0]), 7);
}

TEST(PlumeMap, AcrossTheAntimeridianTheRingIsCutIntoPiecesOfTheSameShape) {
    const EffectsResult e = effectsOf({2000.0f, 45.0f});
    for (const FalloutContour& c : e.falloutContours) {
        const auto outline = contourOutline(c, mapLimitMiles());
        // Ground zero just west of the antimeridian, the fallout going east;
        // the same plume sixty degrees further west does not cross it.
        const auto cut = mapRings(outline, {10, 179.5, 90});
        const auto whole = mapRings(outline, {10, 119.5, 90});
        ASSERT_EQ(cut.size(), 2u);
        ASSERT_EQ(whole.size(), 1u);
        expectValidRings(cut);
        EXPECT_NEAR(totalArea(cut), totalArea(whole), 1e-9 * totalArea(whole));
        int onCut = 0;
        for (const Ring& r : cut)
            for (const LonLat& p : r) onCut += std::fabs(p.lon) == 180.0;
        EXPECT_GE(onCut, 4);  // each piece meets the cut at two points
    }
}

TEST(PlumeMap, ARingAroundAPoleIsClosedAlongThePole) {
    struct Case {
        GroundZero gz;
        double poleLat;
    };
    const Case cases[] = {{{89.0, 10.0, 0}, 90}, {{-89.5, -170.0, 170}, -90}, {{90.0, 0.0, 90}, 90}};
    const FalloutContour c = effectsOf({1000.0f, 15.0f}).falloutContours[7];
    for (const Case& k : cases) {
        const auto rings = mapRings(contourOutline(c, mapLimitMiles()), k.gz);
        ASSERT_EQ(rings.size(), 1u);
        expectValidRings(rings);
        double lo = 180, hi = -180;
        int atPole = 0;
        for (const Ring& r : rings)
            for (const LonLat& p : r) {
                lo = std::min(lo, p.lon), hi = std::max(hi, p.lon);
                atPole += p.lat == k.poleLat;
            }
        EXPECT_EQ(lo, -180.0);
        EXPECT_EQ(hi, 180.0);
        EXPECT_GE(atPole, 2);
    }
}

TEST(PlumeMap, AContourLongerThanHalfTheEarthStopsShortOfTheAntipode) {
    const FalloutContour c = effectsOf({199999.0f, 45.0f}).falloutContours[7];
    ASSERT_GT(c.downwindMiles, antipodeMiles());
    const GroundZero gz{0, 0, 90};
    const auto rings = mapRings(contourOutline(c, mapLimitMiles()), gz);
    expectValidRings(rings);
    double most = 0;
    for (const Ring& r : rings)
        for (const LonLat& p : r) most = std::max(most, distanceMiles({0, 0}, p));
    EXPECT_NEAR(most, mapLimitMiles(), 1e-6 * most);
}

TEST(PlumeMap, NearAPoleEveryContourStaysOnTheMapAndReachesItsDistanceOrTheCut) {
    // Ground zero near a pole, the outer contours longer than half the
    // Earth: around the near pole, cut short of the antipode near the other.
    struct Case {
        float yield, wind;
        GroundZero gz;
    };
    const Case cases[] = {
        {102737, 38.11f, {89.313581, -21.831273, 184.23}},
        {120610, 42.82f, {88.153326, -26.57651, 152.6301}},
        {157896, 38.42f, {-85.923171, -44.837992, 351.7414}},
        {199999, 45, {90, 0, 0}},
        {74000, 35, {-85, 179.99, 90}},
    };
    for (const Case& k : cases) {
        const EffectsResult e = effectsOf({k.yield, k.wind});
        const LonLat gz{k.gz.longitudeDeg, k.gz.latitudeDeg};
        for (int i = 0; i < kContourCount; ++i) {
            SCOPED_TRACE(std::to_string(k.yield) + " kt at " + std::to_string(k.gz.latitudeDeg) + ", " +
                         contourName(i));
            const FalloutContour& c = e.falloutContours[std::size_t(i)];
            const auto rings = mapRings(contourOutline(c, mapLimitMiles()), k.gz);
            ASSERT_FALSE(rings.empty());
            expectValidRings(rings);
            double most = 0;
            for (const Ring& r : rings)
                for (const LonLat& p : r) most = std::max(most, distanceMiles(gz, p));
            const double reach = std::min(double(c.downwindMiles), mapLimitMiles());
            EXPECT_NEAR(most, reach, 1e-3 * reach);
        }
    }
}

TEST(PlumeMap, APlumeNarrowerThanTheLastDigitOnTheAntimeridianStaysOnTheMap) {
    // Pieces of the cut a few units in the last place wide, whose middle
    // rounds onto the cut itself, went back onto the map on the wrong side.
    const Scenario s{7.82968745e-24f, 8.08370972f};
    const EffectsResult e = effectsOf(s);
    for (const double lon : {-180.0, 180.0}) {
        for (const FalloutContour& c : e.falloutContours) {
            SCOPED_TRACE(lon);
            expectValidRings(mapRings(contourOutline(c, mapLimitMiles()), {-89.458923339717771, lon, 0}));
            expectValidRings(mapRings(contourOutline(c, mapLimitMiles()), {12.5, lon, 90}));
        }
    }
}

TEST(PlumeMap, AnEllipseThinnerThanADoubleResolvesFoldsFlatAndLeavesSoundRings) {
    // The fuzz target's finding: the 3000 R/HR ellipse of 1.6e-13 kt,
    // 2.6e-6 mi long and 1.2e-13 mi wide, lies along the antimeridian; in
    // doubles its two sides are the same line. What is left on the map obeys
    // every ring rule and reaches no farther than the contour.
    const EffectsResult e = effectsOf({1.60667012e-13f, 31.65098f});
    const FalloutContour& c = e.falloutContours[0];
    ASSERT_LT(c.widthMiles, 1e-12);
    ASSERT_GT(c.downwindMiles, 1e-6);
    const GroundZero gz{25.132834896243381, 180, 359.99890574254073};
    const auto rings = mapRings(contourOutline(c, mapLimitMiles()), gz);
    ASSERT_FALSE(rings.empty());
    expectValidRings(rings);
    for (const Ring& r : rings)
        for (const LonLat& p : r)
            EXPECT_LE(distanceMiles({gz.longitudeDeg, gz.latitudeDeg}, p), c.downwindMiles);
}

TEST(PlumeMap, AContourThatWouldHoldBothPolesGivesNoRing) {
    // Ground zero a degree from the south pole, the fallout carried over the
    // north pole: the 1 R/HR contour reaches both.
    const EffectsResult e = effectsOf({199999.0f, 45.0f});
    const GroundZero gz{-89, 0, 0};
    EXPECT_TRUE(mapRings(contourOutline(e.falloutContours[7], mapLimitMiles()), gz).empty());
    const auto inner = mapRings(contourOutline(e.falloutContours[0], mapLimitMiles()), gz);
    ASSERT_EQ(inner.size(), 1u);
    expectValidRings(inner);
}

// The note's lines, one text.
std::string noteOf(const PlumePicture& pic) {
    std::string all;
    for (const Text& t : pic.notes) all += (all.empty() ? "" : " ") + t.text;
    return all;
}

// What every picture must hold: each text, line and outline inside it, the
// texts apart, no leader crossing a text, each isochrone labelled at least
// 12 px high in a picture drawn 960 px wide, each contour's leader from its
// label to its tip, the rows one under the other, each holding its own
// elements, and the 1 R/HR contour of the widest plume across most of the
// width (unless a mark far from it takes the room).
void expectSoundPicture(const PlumePicture& pic, bool plumeSpans = true) {
    auto inside = [&](double x, double y, const std::string& what) {
        EXPECT_TRUE(x >= 0 && x <= pic.width && y >= 0 && y <= pic.height) << what << " at " << x << "," << y;
    };
    const auto texts = pic.texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Box a = texts[i].box();
        inside(a.left, a.top, texts[i].text);
        inside(a.right, a.bottom, texts[i].text);
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(overlap(a, texts[j].box())) << texts[i].text << " / " << texts[j].text;
    }
    for (const Segment& s : pic.leaders()) {
        inside(s.x1, s.y1, "leader");
        for (const Text& t : texts)
            EXPECT_FALSE(crosses(s, t.box()))
                << "a leader from " << s.x1 << "," << s.y1 << " crosses " << t.text;
    }
    for (const Segment& s : {pic.windArrow}) inside(s.x1, s.y1, "wind"), inside(s.x2, s.y2, "wind");
    // The legend: each contour once, each swatch inside and clear of every text.
    ASSERT_EQ(pic.legend.size(), std::size_t(kContourCount));
    for (std::size_t i = 0; i < pic.legend.size(); ++i) {
        const LegendEntry& e = pic.legend[i];
        EXPECT_EQ(e.contour, int(i));
        EXPECT_FALSE(e.label.text.empty());
        inside(e.swatch.left, e.swatch.top, "swatch");
        inside(e.swatch.right, e.swatch.bottom, "swatch");
        for (const Text& t : texts)
            EXPECT_FALSE(overlap(e.swatch, t.box())) << "swatch " << i << " / " << t.text;
        for (std::size_t j = i + 1; j < pic.legend.size(); ++j)
            EXPECT_FALSE(overlap(e.swatch, pic.legend[j].swatch)) << "swatches " << i << ", " << j;
    }
    for (const ScaleBar* bar : {&pic.miles, &pic.kilometres})
        inside(bar->x + bar->lengthPx, bar->y, bar->unit);
    double widest = 0;
    for (std::size_t k = 0; k < pic.rows.size(); ++k) {
        const PlumeRow& row = pic.rows[k];
        SCOPED_TRACE("row " + std::to_string(k));
        if (k > 0) {
            EXPECT_LE(pic.rows[k - 1].bottom, row.top);
        }
        auto inRow = [&](double x, double y, const std::string& what) {
            inside(x, y, what);
            EXPECT_TRUE(y >= row.top && y <= row.bottom) << what << " at " << y << " outside its row";
        };
        for (const ContourFigure& fig : row.contours) {
            for (const PlanePoint& p : fig.outline) inRow(p.x, p.y, fig.label.text + " outline");
            inRow(fig.leader.x1, fig.leader.y1, fig.label.text + " leader");
            EXPECT_EQ(fig.leader.x2, fig.tipX);
            EXPECT_EQ(fig.leader.y2, row.gzY);
        }
        for (const IsochroneFigure& iso : row.isochrones) {
            EXPECT_EQ(iso.label.text, plainNumber(iso.hours) + " h");
            EXPECT_GE(iso.label.size * 960 / pic.width, 12.0) << iso.label.text;
            for (const PlanePoint& p : iso.points) inRow(p.x, p.y, iso.label.text + " arc");
        }
        for (const Segment& arm : row.gzArms)
            inRow(arm.x1, arm.y1, "GZ arm"), inRow(arm.x2, arm.y2, "GZ arm");
        // "GZ" stands next to ground zero.
        EXPECT_LT(row.gzX - row.gzLabel.x, 40);
        const auto& outer = row.contours[kContourCount - 1].outline;
        double lo = pic.width, hi = 0;
        for (const PlanePoint& p : outer) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        widest = std::max(widest, hi - lo);
    }
    if (plumeSpans) {
        EXPECT_GT(widest, 0.8 * pic.width);
    }
}

TEST(PlumeLayout, EveryElementStaysInsideThePictureAtEveryYield) {
    // From the smallest yield a single holds (1.4e-45 kt) to the largest.
    const float yields[] = {1.4e-45f, 1e-30f, 1e-10f,  0.001f,   0.01f,     0.3f,      1.0f,
                            20.0f,    999.0f, 1000.0f, 20000.0f, 100000.0f, 150000.0f, 199999.0f};
    for (const float yield : yields) {
        for (const float wind : {8.0f, 15.0f, 45.0f}) {
            SCOPED_TRACE(std::to_string(yield) + " kt, " + std::to_string(wind) + " mph");
            expectSoundPicture(layOutPlume({yield, wind}, effectsOf({yield, wind})));
        }
    }
}

std::vector<PlumeScenario> sweep(std::initializer_list<Scenario> scenarios) {
    std::vector<PlumeScenario> out;
    for (const Scenario& s : scenarios) out.push_back({s, effectsOf(s)});
    return out;
}

TEST(PlumeLayout, ASweepDrawsEveryPlumeOnOneScaleWithGroundZeroAligned) {
    const std::vector<PlumeScenario> sweeps[] = {
        sweep({{1, 15}, {10, 15}, {100, 15}}),
        sweep({{1000, 8}, {1000, 15}, {1000, 45}}),
        sweep({{1.4e-45f, 15}, {0.001f, 15}, {199999, 45}}),
        sweep({{150000, 45}, {20, 15}}),
    };
    for (const auto& plumes : sweeps) {
        SCOPED_TRACE(std::to_string(plumes.front().scenario.yieldKt) + " kt first");
        const PlumePicture pic = layOutPlumes(plumes);
        ASSERT_EQ(pic.rows.size(), plumes.size());
        expectSoundPicture(pic);
        for (std::size_t k = 0; k < plumes.size(); ++k) {
            const PlumeRow& row = pic.rows[k];
            EXPECT_EQ(row.gzX, pic.rows[0].gzX);
            EXPECT_EQ(row.title.text, plumeTitle(plumes[k].scenario, plumes[k].effects));
            // The downwind tip of every contour at its distance on the common scale.
            for (int i = 0; i < kContourCount; ++i)
                EXPECT_NEAR(row.contours[std::size_t(i)].tipX - row.gzX,
                            plumes[k].effects.falloutContours[std::size_t(i)].downwindMiles * pic.pxPerMile,
                            1e-9 * pic.width);
        }
    }
    // A single plume has its own scale and says so; no row title.
    const PlumePicture one = layOutPlume({1000, 8}, effectsOf({1000, 8}));
    EXPECT_TRUE(one.rows.at(0).title.text.empty());
    EXPECT_NE(noteOf(one).find("drawn to the scale of this plume"), std::string::npos);
    EXPECT_NE(noteOf(layOutPlumes(sweeps[1])).find("every plume on the same scale"), std::string::npos);
    EXPECT_GT(one.pxPerMile, layOutPlumes(sweeps[1]).pxPerMile);
}

TEST(PlumeLayout, AContourLongerThanTheMapCarriesIsSaidToBeCutOnTheMap) {
    const struct {
        float yield, wind;
        const char* note;
    } cases[] = {
        {150000, 30,
         "1 R/HR past the map's cut near the antipode (12397 miles): drawn whole here, cut on the map"},
        {199999, 45,
         "1 R/HR, 3 R/HR past the map's cut near the antipode (12397 miles): drawn whole here, cut on "
         "the map"},
        {150000, 15, ""},
        {20, 15, ""},
    };
    for (const auto& c : cases) {
        const PlumePicture pic = layOutPlume({c.yield, c.wind}, effectsOf({c.yield, c.wind}));
        EXPECT_EQ(pic.rows.at(0).beyondHalfEarth.text, c.note) << c.yield << " kt";
    }
}

TEST(PlumeLayout, ScaleBarsHaveRoundLengthsTrueToTheScale) {
    for (const float yield : kYields) {
        const PlumePicture pic = layOutPlume({yield, 15.0f}, effectsOf({yield, 15.0f}));
        for (const ScaleBar* bar : {&pic.miles, &pic.kilometres}) {
            const double mantissa = bar->length / std::pow(10.0, std::floor(std::log10(bar->length) + 1e-12));
            EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                        std::fabs(mantissa - 5) < 1e-9)
                << bar->length;
            EXPECT_GT(bar->lengthPx, 0.1 * pic.width);
            EXPECT_LT(bar->lengthPx, 0.3 * pic.width);
            EXPECT_EQ(bar->label.text.substr(bar->label.text.size() - 3), " " + bar->unit);
        }
        EXPECT_NEAR(pic.miles.lengthPx / pic.miles.length, pic.pxPerMile, 1e-9 * pic.pxPerMile);
        EXPECT_NEAR(pic.kilometres.lengthPx / pic.kilometres.length * kKmPerMile, pic.pxPerMile,
                    1e-9 * pic.pxPerMile);
    }
}

TEST(PlumeLayout, TheTitleGivesYieldUnitAndWindspeedInFull) {
    struct Case {
        float yield, wind;
        const char* title;
    };
    const Case cases[] = {
        {0.001f, 8, "Early fallout from 0.001 kilotons with a windspeed of 8 miles per hour"},
        {1, 15, "Early fallout from 1 kiloton with a windspeed of 15 miles per hour"},
        {1000, 15, "Early fallout from 1 megaton with a windspeed of 15 miles per hour"},
        {199999, 45, "Early fallout from 199.999 megatons with a windspeed of 45 miles per hour"},
        {12.5f, 22.5f, "Early fallout from 12.5 kilotons with a windspeed of 22.5 miles per hour"},
    };
    for (const Case& c : cases) {
        const PlumePicture pic = layOutPlume({c.yield, c.wind}, effectsOf({c.yield, c.wind}));
        EXPECT_EQ(pic.title.text, c.title);
    }
    // A yield with many digits widens the picture rather than cutting the title.
    const PlumePicture tiny = layOutPlume({1.2345678e-7f, 15}, effectsOf({1.2345678e-7f, 15}));
    EXPECT_NE(tiny.title.text.find("0.00000012345679 kilotons"), std::string::npos);
    EXPECT_LE(tiny.title.box().right, tiny.width - 20);
}

// Relative luminance of "#rrggbb".
double luminance(const char* hex) {
    auto channel = [&](int at) {
        const double v = std::stoi(std::string(hex + at, 2), nullptr, 16) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

TEST(PlumeLayout, TheFillsDarkenInwardsInGrey) {
    // In lightness (L*), each step from 1 R/HR inwards at least 6 units darker.
    auto lightness = [](double y) { return y > 0.008856 ? 116 * std::cbrt(y) - 16 : 903.3 * y; };
    for (int i = 0; i + 1 < kContourCount; ++i)
        EXPECT_GT(lightness(luminance(kContourFills[i + 1])) - lightness(luminance(kContourFills[i])), 6.0)
            << kContourFills[i] << " / " << kContourFills[i + 1];
}

// With the fallout options' factors the labels give the rate they leave,
// to three digits and never below it, with the pattern's beside it; the note
// names both factors, and a sweep whose plumes differ names them per row.
TEST(PlumeLayout, TheLabelsGiveTheScaledRateWithThePatternsBesideIt) {
    struct Case {
        int contour;
        double factor;
        const char* label;
    };
    const Case cases[] = {
        {2, 1, "300 R/HR"},
        {2, 0.5, "150 R/HR (pattern 300)"},
        {0, 0.35, "1050 R/HR (pattern 3000)"},
        {7, 0.35, "0.35 R/HR (pattern 1)"},
        {2, 1.0 / 3, "100 R/HR (pattern 300)"},  // 99.99..., up
        {2, 0.45678, "138 R/HR (pattern 300)"},  // 137.03, up
        {7, 0.001234, "0.00124 R/HR (pattern 1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(contourLabel(c.contour, c.factor), c.label) << c.factor;

    const Scenario s{1000, 20};
    const EffectsResult e = effectsOf(s);
    const PlumePicture plain = layOutPlumes({{s, e}});
    EXPECT_EQ(noteOf(plain).find("factor"), std::string::npos) << noteOf(plain);
    const PlumePicture one = layOutPlumes({{s, e, std::nullopt, 0.5, 0.7}});
    EXPECT_EQ(one.rows[0].contours[2].label.text, "105 R/HR (pattern 300)");
    EXPECT_NE(noteOf(one).find("fission fraction 0.5, terrain factor 0.7"), std::string::npos) << noteOf(one);
    for (const Text& t : one.notes) EXPECT_LE(t.box().right, one.width - 20);
    const PlumePicture sweep = layOutPlumes({{s, e, std::nullopt, 0.5, 1}, {s, e}});
    EXPECT_NE(sweep.rows[0].title.text.find("fission fraction 0.5, terrain factor 1"), std::string::npos);
    EXPECT_EQ(sweep.rows[1].title.text.find("factor"), std::string::npos);
    EXPECT_EQ(sweep.rows[1].contours[2].label.text, "300 R/HR");
}

// With a time under every label and a mark labelled in three lines, on
// either side of the axis, inside the plume and far from it, at every
// yield: the picture stays sound, every isochrone is labelled, and the
// mark's leader ends on it.
TEST(PlumeLayout, TimesAndAMarkKeepEveryLabelClear) {
    struct Case {
        PlanePoint mark;
        double factor;
    };
    const Case cases[] = {{{1, 0}, 1}, {{30, 2}, 0.5}, {{2000, -100}, 1}, {{-3, 4}, 0.35}, {{0.2, -0.1}, 1}};
    const std::vector<std::string> lines{"point", "at H+1: above 3000 R/HR", "at H+3 h: not yet arrived"};
    for (const float yield : {1.0f, 20.0f, 1000.0f, 20000.0f}) {
        for (const float wind : {8.0f, 15.0f, 45.0f}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::to_string(yield) + " kt, " + std::to_string(wind) + " mph, mark " +
                             std::to_string(c.mark.x) + "," + std::to_string(c.mark.y));
                const Scenario s{yield, wind};
                PlumeScenario plume{s, effectsOf(s), c.mark, c.factor, 1};
                plume.timeHours = 3;
                for (std::string& t : plume.atTime) t = "tip at H+3 h: not yet";
                plume.markLines = lines;
                const PlumePicture pic = layOutPlumes({plume});
                const FalloutContour& outer = plume.effects.falloutContours[kContourCount - 1];
                expectSoundPicture(pic, c.mark.x >= 0 && c.mark.x <= outer.downwindMiles &&
                                            std::fabs(c.mark.y) <= outer.widthMiles / 2);
                const PlumeRow& row = pic.rows.at(0);
                EXPECT_EQ(row.isochrones.size(), arrivalIsochrones(plume.effects, wind).size());
                ASSERT_TRUE(row.mark);
                ASSERT_EQ(row.mark->lines.size(), lines.size());
                EXPECT_EQ(row.mark->leader.x2, row.mark->x);
                EXPECT_EQ(row.mark->leader.y2, row.mark->y);
                for (const ContourFigure& fig : row.contours)
                    EXPECT_EQ(fig.atTime.text, "tip at H+3 h: not yet");
                std::string notes;
                for (const Text& t : pic.notes) notes += t.text + " ";
                EXPECT_NE(notes.find("the rate at H+3 h"), std::string::npos) << notes;
            }
        }
    }
}

// The units asked for: the rates in grays by the factor given, the pattern's
// beside them in the same unit, the legend naming them; the kilometres' bar
// above the miles' in metric.
TEST(PlumeLayout, MetricPicturesGiveGraysAndTheKilometresBarFirst) {
    const PictureUnits grays{true, 0.01, "Gy/h"};
    EXPECT_EQ(contourLabel(0, 1, grays), "30 Gy/h");
    EXPECT_EQ(contourLabel(7, 1, grays), "0.01 Gy/h");
    EXPECT_EQ(contourLabel(2, 0.5, grays), "1.5 Gy/h (pattern 3)");
    EXPECT_EQ(contourLabel(7, 0.35, grays), "0.0035 Gy/h (pattern 0.01)");
    const Scenario s{20, 15};
    const PlumePicture metric = layOutPlumes({{s, effectsOf(s), std::nullopt, 0.5, 1}}, grays);
    expectSoundPicture(metric);
    EXPECT_LT(metric.kilometres.y, metric.miles.y);
    for (const LegendEntry& e : metric.legend) EXPECT_EQ(e.label.text, contourLabel(e.contour, 0.5, grays));
    const PlumePicture us = layOutPlumes({{s, effectsOf(s)}});
    EXPECT_LT(us.miles.y, us.kilometres.y);
}

}  // namespace
}  // namespace kestravo::plume
