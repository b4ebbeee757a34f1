// The plume's drawing and map as written: the contours' elements in drawing
// order, a contour with no ring on the map still a feature of its own, and
// the map's coordinates rounded to the decimals asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "model/Effects.h"
#include "formats/PlumeGeoJson.h"
#include "formats/PlumeKml.h"
#include "formats/PlumeMap.h"
#include "formats/PlumeSvg.h"

namespace kestravo {
namespace {

TEST(PlumeSvg, EachContourIsOneElementWithItsRateInDrawingOrderOutsideIn) {
    const std::string svg = plumeSvg({20, 15}, effectsOf({20, 15}));
    std::size_t at = 0;
    // Each search begins just past the element found before, so a contour out of order is not
    // found. The contours are drawn from the last index down to 0, which leaves the inner ones on
    // top.
    for (int i = kContourCount - 1; i >= 0; --i) {
        const std::string mark = "class=\"contour\" data-rate=\"" + std::to_string(kContourRates[i]) + "\"";
        const std::size_t found = svg.find(mark, at);
        ASSERT_NE(found, std::string::npos) << mark;
        at = found + 1;
    }
    // Nothing may follow the contour of index 0, the last one drawn.
    EXPECT_EQ(svg.find("class=\"contour\"", at), std::string::npos);
}

TEST(PlumeGeoJson, AContourThatWouldHoldBothPolesIsAnEmptyMultiPolygon) {
    // The yield is just under the limit of 200000 kilotons and the wind is the highest allowed,
    // with ground zero one degree from the south pole.
    const EffectsResult e = effectsOf({199999.0f, 45.0f});
    const std::string map = plumeGeoJson({199999.0f, 45.0f}, e, GroundZero{-89, 0, 0});
    EXPECT_NE(map.find("\"geometry\":{\"type\":\"MultiPolygon\",\"coordinates\":[]}"), std::string::npos);
}

// The opacity becomes the first byte, rounded, and the colour's bytes follow in reverse. For
// #fee0d2 at 0.6, 0.6 * 255 = 153 = 99 in hex, then d2, e0, fe. At 0.5 the product 127.5 rounds up
// to 128, or 80 in hex.
TEST(PlumeKml, ColoursAreAlphaBlueGreenRed) {
    EXPECT_EQ(kmlColour("#fee0d2", 0.6), "99d2e0fe");
    EXPECT_EQ(kmlColour("#333333", 1), "ff333333");
    EXPECT_EQ(kmlColour("#67000d", 0), "000d0067");
    EXPECT_EQ(kmlColour("#a50f15", 0.5), "80150fa5");
}

// The KML point's description is an HTML table of its figures (what each
// is, its value, its name) and its ExtendedData the same figures: a word
// without its JSON quotes, a null as no value, which the table says in words.
TEST(PlumeKml, ThePointDescribesItselfInATableOfItsData) {
    // Each figure gives its name, its value as JSON text, what it is, and the words for a null.
    // The three cover a quoted word, a null and a number.
    const PointMark point{{30, 1},
                          std::nullopt,
                          "{}",
                          {{"shelter_name", "\"PF 40\"", "the shelter's name", ""},
                           {"stay_end_h", "null", "the stay's end", "the stay has no end"},
                           {"fission_fraction", "0.5", "the fission fraction, 0 < F <= 1", ""}}};
    const std::string kml = plumeKml({20, 15}, effectsOf({20, 15}), GroundZero{30, -140, 90}, point);
    const std::size_t at = kml.find("<Placemark><name>point</name>");
    ASSERT_NE(at, std::string::npos);
    const std::string placemark = kml.substr(at, kml.find("</Placemark>", at) - at);
    // The table is HTML carried as XML text, so its tags are escaped once and the special
    // characters of its data twice: an apostrophe becomes &apos; for the HTML and then &amp;apos;
    // for the XML.
    EXPECT_NE(placemark.find("<description>&lt;table&gt;&lt;tr&gt;&lt;th&gt;figure&lt;/th&gt;"),
              std::string::npos)
        << placemark;
    for (const char* row : {"&lt;tr&gt;&lt;td&gt;the shelter&amp;apos;s name&lt;/td&gt;&lt;td&gt;PF "
                            "40&lt;/td&gt;&lt;td&gt;shelter_name&lt;/td&gt;&lt;/tr&gt;",
                            "&lt;td&gt;none: the stay has no end&lt;/td&gt;&lt;td&gt;stay_end_h&lt;/td&gt;",
                            "&lt;td&gt;the fission fraction, 0 &amp;lt; F &amp;lt;= 1&lt;/td&gt;"})
        EXPECT_NE(placemark.find(row), std::string::npos) << row << "\n" << placemark;
    // One unbroken text pins the order of the data and that nothing stands between them. Here the
    // null is an empty value, without the words the table has for it.
    EXPECT_NE(placemark.find("<Data name=\"kind\"><value>point</value></Data>"
                             "<Data name=\"shelter_name\"><value>PF 40</value></Data>"
                             "<Data name=\"stay_end_h\"><value></value></Data>"
                             "<Data name=\"fission_fraction\"><value>0.5</value></Data>"),
              std::string::npos)
        << placemark;
}

// Halves go away from zero, as 12.5 to 13 and -12.5 to -13. A small negative that rounds to
// nothing loses its sign too, and even 15 decimals bring neither an exponent nor stray binary
// digits.
TEST(PlumeMap, CoordinatesAreRoundedToTheDecimalsWithoutTrailingZeros) {
    const struct {
        double degrees;
        int decimals;
        const char* text;
    } cases[] = {
        {180, 6, "180"},
        {-180, 15, "-180"},
        {-73.99, 6, "-73.99"},
        {179.9999996, 6, "180"},
        {-0.0000004, 6, "0"},
        {0.0000005, 6, "0.000001"},
        {12.5, 0, "13"},
        {-12.5, 0, "-13"},
        {0.25, 1, "0.3"},
        {51.123456789, 3, "51.123"},
        {1e-15, 15, "0.000000000000001"},
        {89.313581, 15, "89.313581"},
    };
    for (const auto& c : cases) EXPECT_EQ(mapCoordinate(c.degrees, c.decimals), c.text) << c.degrees;
}

TEST(PlumeMap, RoundedRingsStayClosedCounterClockwiseAndWithoutRepeatedPositions) {
    // The smallest contours are centimetres wide, far below a grid of 0.1 m;
    // across the antimeridian the cut must stay at 180 whatever the decimals.
    const struct {
        float yield, wind;
        GroundZero gz;
    } cases[] = {{0.001f, 8, {-33.9, 151.2, 90}},
                 {2000, 45, {10, 179.5, 80}},
                 {120610, 42.82f, {88.153326, -26.57651, 152.6301}}};
    for (const auto& c : cases) {
        for (int decimals = 0; decimals <= kMaxMapDecimals; ++decimals) {
            SCOPED_TRACE(std::to_string(c.yield) + " kt, " + std::to_string(decimals) + " decimals");
            const PlumeMap map = plumeMap({c.yield, c.wind}, effectsOf({c.yield, c.wind}), c.gz, decimals);
            ASSERT_EQ(map.contours.size(), std::size_t(kContourCount));
            // A contour without rings passes: what is checked is that the contour is still there
            // and that any ring it has is sound.
            for (const MapContour& contour : map.contours) {
                for (const MapRing& ring : contour.rings) {
                    // The smallest ring is a triangle: three corners and the first one again.
                    ASSERT_GE(ring.size(), 4u);
                    EXPECT_EQ(ring.front(), ring.back());
                    // Positions are compared as the text that is written, so two points that
                    // differ only beyond the kept decimals count as the same.
                    std::set<std::pair<std::string, std::string>> seen;
                    double area2 = 0;
                    // The last position is left out because it repeats the first by design and
                    // would be taken for a duplicate.
                    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
                        EXPECT_TRUE(seen.insert({ring[i].lon, ring[i].lat}).second)
                            << ring[i].lon << "," << ring[i].lat << " twice";
                        const double lon = std::stod(ring[i].lon), lat = std::stod(ring[i].lat);
                        EXPECT_LE(std::abs(lon), 180.0);
                        // Sums the cross products of neighbouring positions, which gives twice the
                        // signed area. For (0,0), (1,0), (1,1) and back, the terms are 0, 1 and 0,
                        // so the sum is 1 for an area of 0.5.
                        area2 += lon * std::stod(ring[i + 1].lat) - std::stod(ring[i + 1].lon) * lat;
                    }
                    // Positive means counter-clockwise with longitude to the right and latitude
                    // up. A ring that rounding has flattened to a line gives 0 and fails as well.
                    EXPECT_GT(area2, 0);
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestravo
