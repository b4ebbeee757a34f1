// The plume's drawing and map as written: the contours' elements in drawing
// order, and a contour with no ring on the map still a feature of its own.
#include <gtest/gtest.h>

#include <string>

#include "model/Effects.h"
#include "report/PlumeGeoJson.h"
#include "report/PlumeSvg.h"

namespace kestravo {
namespace {

TEST(PlumeSvg, EachContourIsOneElementWithItsRateInDrawingOrderOutsideIn) {
    const std::string svg = plumeSvg({20, 15}, effectsOf({20, 15}));
    std::size_t at = 0;
    for (int i = kContourCount - 1; i >= 0; --i) {
        const std::string mark = "class=\"contour\" data-rate=\"" + std::to_string(kContourRates[i]) + "\"";
        const std::size_t found = svg.find(mark, at);
        ASSERT_NE(found, std::string::npos) << mark;
        at = found + 1;
    }
    EXPECT_EQ(svg.find("class=\"contour\"", at), std::string::npos);
}

TEST(PlumeGeoJson, AContourThatWouldHoldBothPolesIsAnEmptyMultiPolygon) {
    const EffectsResult e = effectsOf({199999.0f, 45.0f});
    const std::string map = plumeGeoJson({199999.0f, 45.0f}, e, GroundZero{-89, 0, 0});
    EXPECT_NE(map.find("\"geometry\":{\"type\":\"MultiPolygon\",\"coordinates\":[]}"), std::string::npos);
}

}  // namespace
}  // namespace kestravo
