/*
 * Holds the public api to the inner code behind it by putting the same question to both sides and
 * comparing the results. Figures are compared for exact equality, so a wrapper that rounded one
 * would fail here. Two helpers build the questions, one with a yield alone and one with a stay, a
 * shelter and a point, and columnValues picks one column out of a filled table. The rest covers
 * refusals, answers from several threads at once, contour rings, and the map and drawing texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "assess/Answer.h"
#include "kestravo/kestravo.h"
#include "plume/Outline.h"
#include "plume/Sphere.h"

namespace kestravo {
namespace {

// Leaves everything but the yield at its default, so there is no ground zero: the map tests count
// on that when they expect a refusal.
api::Question ofYield(double kt) {
    api::Question q;
    q.yieldKt = kt;
    return q;
}

// Both ends of the stay are set, since a start without an end is refused; the shelter and the
// downwind and crosswind miles make the answer carry its optional shelter and point.
api::Question withFallout() {
    api::Question q;
    q.yieldKt = 20;
    q.windspeedMph = 20;
    q.timeH = 2;
    q.stayStartH = 1;
    q.stayEndH = 10;
    q.doseLimitRad = 100;
    q.shelter = "basement";
    q.pointDownwindMiles = 30;
    q.pointCrosswindMiles = 1;
    return q;
}

// The figures of a column of the table, for one answer.
std::vector<double> columnValues(const api::FigureTable& table, const api::Question& q,
                                 const std::string& key) {
    // fill writes through bare pointers, so both buffers need their full size beforehand.
    std::vector<double> values(table.size());
    std::vector<std::string> words(table.wordCount());
    table.fill(q, values.data(), words.data());
    std::size_t at = 0;
    for (const api::FigureColumn& c : table.columns()) {
        // A column starts where the sizes of those before it add up to: after columns of 1 and 8
        // values the next begins at index 9.
        if (c.key == key) return {values.begin() + long(at), values.begin() + long(at) + c.size()};
        at += std::size_t(c.size());
    }
    // ADD_FAILURE records the failure and goes on, because the ASSERT forms cannot be used in a
    // function that returns a value.
    ADD_FAILURE() << "no column " << key;
    return {};
}

TEST(PublicAnswer, IsTheAnswersOwn) {
    const api::Question q = withFallout();
    const api::Answer a = api::assess(q);
    Answer inner;
    Question question;
    question.scenario = {20.0f, 20.0f};
    ASSERT_EQ(assess(question, inner), EffectsFault::None);
    for (int i = 0; i < kContourCount; ++i)
        EXPECT_EQ(a.effects.contours[i].downwindMiles,
                  double(inner.effects.falloutContours[i].downwindMiles));
    ASSERT_TRUE(a.shelter && a.point);
    EXPECT_EQ(a.shelter->name, "basement");
    EXPECT_EQ(a.shelter->transmissionLow, 0.05);
    EXPECT_EQ(a.shelter->transmissionHigh, 0.1);
    EXPECT_EQ(a.point->downwindMiles, 30);
    EXPECT_EQ(a.point->crosswindMiles, 1);
    EXPECT_EQ(a.point->distanceMiles, std::hypot(30.0, 1.0));
    const auto& low = a.point->bandLow.outdoors.stay->rad;
    const auto& high = a.point->bandHigh.outdoors.stay->rad;
    ASSERT_TRUE(a.point->holdingContour && low && high);
    EXPECT_LT(low->value, high->value);
    // The worst basement transmission is 0.1, so the sheltered dose at the high end stays under
    // the outdoor one.
    EXPECT_LT(a.point->bandHigh.shelteredWorst->stay->rad->value, high->value);
    EXPECT_FALSE(a.fusionWarning);
    EXPECT_TRUE(api::assess(ofYield(300)).fusionWarning);
}

TEST(PublicAnswer, TheTableHoldsTheAnswersFigures) {
    // Two ways to the same figures: the table's columns (the reports'
    // members) and the answer's fields.
    const api::Question q = withFallout();
    const api::FigureTable table(q);
    const api::Answer a = api::assess(q);
    const std::vector<double> downwind = columnValues(table, q, "downwind_miles");
    const std::vector<double> arrival = columnValues(table, q, "tip_arrival_h");
    const std::vector<double> area = columnValues(table, q, "area_mi2");
    const std::vector<double> best = columnValues(table, q, "tip_stay_dose_sheltered_best_rad");
    const std::vector<double> worst = columnValues(table, q, "tip_stay_dose_sheltered_worst_rad");
    // columnValues returns an empty list for an unknown key; asserting the size ends the test
    // before the loop indexes it.
    ASSERT_EQ(downwind.size(), 8u);
    ASSERT_EQ(best.size(), 8u);
    ASSERT_EQ(worst.size(), 8u);
    for (int i = 0; i < kContourCount; ++i) {
        EXPECT_EQ(downwind[i], a.effects.contours[i].downwindMiles);
        EXPECT_EQ(arrival[i], a.tips[i].arrivalH);
        EXPECT_EQ(area[i], a.contourAreaSquareMiles[i]);
        EXPECT_GT(area[i], 0);
        EXPECT_EQ(best[i], a.tips[i].figures.shelteredBest->stay->rad.value().value);
        EXPECT_EQ(worst[i], a.tips[i].figures.shelteredWorst->stay->rad.value().value);
    }
    EXPECT_EQ(columnValues(table, q, "point_distance_miles"), std::vector<double>{a.point->distanceMiles});
    EXPECT_EQ(columnValues(table, q, "prompt_distance_miles").back(), a.effects.promptDoses.back().miles);
    // The column sizes must add up to the table's size, or the running offset in columnValues
    // would point at the wrong figures.
    std::size_t total = 0;
    for (const auto& c : table.columns()) total += std::size_t(c.size());
    EXPECT_EQ(total, table.size());
}

TEST(PublicAnswer, RefusalsAreOneTypeWithTheCommandLinesLine) {
    api::Question q = withFallout();
    q.fissionFraction = 2;
    try {
        api::assess(q);
        FAIL() << "not refused";
    } catch (const api::Error& error) {
        EXPECT_STREQ(error.what(), "fission_fraction '2': a fraction above 0 and at most 1 wanted");
    }
    api::Question halfStay = ofYield(20);
    halfStay.stayStartH = 1;
    EXPECT_THROW(api::assess(halfStay), api::Error);
    EXPECT_THROW(api::FigureTable{api::Question{}}, api::Error);  // a yield of 0
}

TEST(PublicAnswer, ThreadsAnswerAtOnceAsOneDoesAlone) {
    // Each thread writes to its own inner vector, and the outer one keeps its size while they run,
    // so the captured references stay valid and no lock is needed.
    std::vector<std::vector<double>> seen(4);
    std::vector<std::thread> threads;
    for (auto& out : seen)
        threads.emplace_back([&out] {
            // Built for 1 kt and then filled for 64 yields: a table can be reused for other
            // questions.
            const api::FigureTable table(ofYield(1));
            for (int i = 1; i <= 64; ++i)
                out.push_back(columnValues(table, ofYield(double(i)), "downwind_miles")[7]);
        });
    for (auto& t : threads) t.join();
    for (const auto& out : seen)
        for (int i = 0; i < 64; ++i) EXPECT_EQ(out[i], api::effects(i + 1).contours[7].downwindMiles);
}

TEST(PublicMap, RingsAndDestinationsAreTheMapsOwn) {
    api::Question q = ofYield(20);
    q.groundZero = api::GroundZero{51.5, 179.9, 80};  // the plume crosses the antimeridian
    const auto rings = api::contourRings(q);
    const GroundZero gz{51.5, 179.9, 80};
    // ofYield leaves the wind unset, and the api's default is 15 mph, hence the 15 given here.
    const EffectsResult effects = effectsOf({20.0f, 15.0f});
    for (int i = 0; i < kContourCount; ++i) {
        const auto inner =
            plume::mapRings(plume::contourOutline(effects.falloutContours[i], plume::mapLimitMiles()), gz);
        ASSERT_EQ(rings[i].size(), inner.size()) << i;
        for (std::size_t r = 0; r < inner.size(); ++r) {
            ASSERT_EQ(rings[i][r].size(), inner[r].size());
            for (std::size_t p = 0; p < inner[r].size(); ++p) {
                EXPECT_EQ(rings[i][r][p].lon, inner[r][p].lon);
                EXPECT_EQ(rings[i][r][p].lat, inner[r][p].lat);
            }
        }
    }
    EXPECT_GT(rings[7].size(), 1u);  // cut at 180
    const api::LonLat to = api::destination({0, 0}, 90, 100);
    const plume::LonLat inner = plume::destination({0, 0}, 90, 100);
    EXPECT_EQ(to.lon, inner.lon);
    EXPECT_EQ(to.lat, inner.lat);
    EXPECT_THROW(api::contourRings(ofYield(20)), api::Error);
    EXPECT_THROW(api::geojson(ofYield(20)), api::Error);
}

TEST(PublicMap, TheMapAndTheDrawingAreDocuments) {
    api::Question q = ofYield(20);
    q.groundZero = api::GroundZero{40.7, -74, 45};
    const std::string map = api::geojson(q);
    // rfind with position 0 can match only at the very start, so this is a starts-with check.
    EXPECT_EQ(map.rfind("{", 0), 0u);
    EXPECT_NE(map.find("\"FeatureCollection\""), std::string::npos);
    const std::string drawing = api::svg(q);
    EXPECT_NE(drawing.find("<svg"), std::string::npos);
    EXPECT_NE(drawing.find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace kestravo
