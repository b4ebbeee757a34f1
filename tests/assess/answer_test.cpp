#include "assess/Answer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/Fallout.h"

namespace kestravo {
namespace {

Question questionOf(float yieldKt, float windMph = 15) {
    Question q;
    q.scenario.yieldKt = yieldKt;
    q.scenario.windMph = windMph;
    return q;
}

Answer answerOf(const Question& q) {
    Answer a;
    EXPECT_EQ(assess(q, a), EffectsFault::None);
    return a;
}

TEST(Assess, CarriesTheEffectsTheCraterAndTheFusionWarning) {
    for (const float kt : {20.0f, 300.0f}) {
        const Question q = questionOf(kt, 30);
        const Answer a = answerOf(q);
        const EffectsOutcome direct = evaluateEffects(q.scenario);
        EXPECT_EQ(a.effects.onePsiMiles, direct.result.onePsiMiles);
        EXPECT_EQ(a.effects.falloutContours[3].downwindMiles, direct.result.falloutContours[3].downwindMiles);
        EXPECT_EQ(a.crater.diameterFt, craterFigures(kt).diameterFt);
        EXPECT_EQ(a.question.scenario.windMph, 30.0f);
        EXPECT_EQ(a.fusionWarned, kt > 200) << kt;
        EXPECT_FALSE(a.fallout.point);
    }
}

// Each tip's figures are the laws' at its own distance and H+1 rate, the
// rate taken down by the fission fraction and the terrain factor.
TEST(Assess, TipFiguresFollowTheLawsAtEachTip) {
    Question q = questionOf(1000, 20);
    q.fallout.fissionFraction = 0.5;
    q.fallout.terrainFactor = 0.7;
    q.fallout.timeHours = 3;
    q.fallout.stay = FalloutRequest::Stay{1, 49};
    q.fallout.doseLimitR = 100;
    const Answer a = answerOf(q);
    for (int i = 0; i < kContourCount; ++i) {
        const TipAnswer& tip = a.fallout.tips[std::size_t(i)];
        const double r1 = kContourRates[i] * 0.35;
        const double arrival =
            fallout::arrivalHours(a.effects.falloutContours[std::size_t(i)].downwindMiles, a.effects, 20);
        EXPECT_EQ(tip.arrivalH, arrival);
        if (arrival > 3) {
            EXPECT_FALSE(tip.bare.rateAtTime[0]) << "not yet arrived at contour " << i;
        } else {
            ASSERT_TRUE(tip.bare.rateAtTime[0]);
            EXPECT_DOUBLE_EQ(*tip.bare.rateAtTime[0], fallout::rateAt(r1, 3).value);
        }
        const fallout::PlaceStay stay = fallout::stayAt(r1, arrival, 1, 49);
        EXPECT_EQ(tip.bare.stayStartH, stay.startHours);
        ASSERT_TRUE(tip.bare.stayDose[0]);
        EXPECT_DOUBLE_EQ(*tip.bare.stayDose[0], stay.dose.value);
        EXPECT_EQ(tip.bare.stayDose[0], tip.bare.stayDose[1]);  // one rate twice
        const fallout::Exit exit = fallout::latestExit(r1, stay.startHours, 100);
        if (exit.unlimited()) {
            EXPECT_FALSE(tip.bare.stayLimit[0].hours);
        } else {
            EXPECT_EQ(tip.bare.stayLimit[0].hours, exit.hours);
        }
        EXPECT_FALSE(tip.sheltered.stayDose[0]) << "no shelter asked for";
    }
}

// A shelter's figures are those of the rates times its two transmission
// factors; a budget no stay reaches has no latest exit (an open end).
TEST(Assess, ShelterScalesTheBandAndAnUnreachedBudgetHasNoExit) {
    Question q = questionOf(20);
    q.fallout.stay = FalloutRequest::Stay{0, std::numeric_limits<double>::infinity()};
    q.fallout.doseLimitR = 1e9;
    q.fallout.shelter = fallout::shelterNamed("basement");
    ASSERT_TRUE(q.fallout.shelter);
    const Answer a = answerOf(q);
    const TipAnswer& tip = a.fallout.tips[4];
    ASSERT_TRUE(tip.bare.stayDose[0] && tip.sheltered.stayDose[0] && tip.sheltered.stayDose[1]);
    EXPECT_NEAR(*tip.sheltered.stayDose[0], *tip.bare.stayDose[0] * q.fallout.shelter->low,
                1e-9 * *tip.bare.stayDose[0]);
    EXPECT_NEAR(*tip.sheltered.stayDose[1], *tip.bare.stayDose[0] * q.fallout.shelter->high,
                1e-9 * *tip.bare.stayDose[0]);
    EXPECT_FALSE(tip.bare.stayLimit[0].hours);
    EXPECT_FALSE(tip.sheltered.stayLimit[1].hours);
}

// The point's band: the innermost contour holding it and the next one in;
// outside every contour, from nothing to the outermost's rate; the axis
// estimate only on the axis between the innermost and the outermost tips.
TEST(Assess, PointBandAndAxisEstimate) {
    struct Case {
        double downwind, crosswind;
        std::optional<double> low, high;
        bool axisEstimate;  // between the 3000 and the 1 R/HR tips, on the axis
    };
    Question q = questionOf(20);
    const Answer plain = answerOf(q);
    const double d100 = plain.effects.falloutContours[3].downwindMiles;
    const double d300 = plain.effects.falloutContours[2].downwindMiles;
    const double between = (d100 + d300) / 2;
    const double inner = plain.effects.falloutContours[0].downwindMiles / 2;
    for (const Case& c : {
             Case{inner, 0, 3000.0, std::nullopt, false},
             Case{between, 0, 100.0, 300.0, true},
             Case{5000, 0, 0.0, 1.0, false},
             Case{between, 0.01, 100.0, 300.0, false},
         }) {
        q.fallout.point = FalloutRequest::Point{{c.downwind, c.crosswind}, std::nullopt};
        const Answer a = answerOf(q);
        ASSERT_TRUE(a.fallout.point);
        const PointAnswer& p = *a.fallout.point;
        EXPECT_EQ(p.bandLowRPerHr, c.low) << c.downwind << "," << c.crosswind;
        EXPECT_EQ(p.bandHighRPerHr, c.high) << c.downwind << "," << c.crosswind;
        EXPECT_EQ(p.axisEstimateRPerHr.has_value(), c.axisEstimate) << c.downwind << "," << c.crosswind;
        if (p.axisEstimateRPerHr) {
            EXPECT_GE(*p.axisEstimateRPerHr, 100);
            EXPECT_LE(*p.axisEstimateRPerHr, 300);
        }
        EXPECT_DOUBLE_EQ(p.distanceMiles, std::hypot(c.downwind, c.crosswind));
        EXPECT_EQ(p.arrivalH, fallout::arrivalHours(p.distanceMiles, a.effects, 15));
    }
}

}  // namespace
}  // namespace kestravo
