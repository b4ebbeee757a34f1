/*
 * Puts questions to assess and checks the answer against the laws called directly with the same
 * inputs. The path runs from the scenario to the contours, from each contour's tip to its arrival
 * time and H+1 rate, and from that rate to doses, exit and entry times. Shelter figures are the
 * same ones scaled by a transmission. A point takes its band from the contours around it, so its
 * test first asks for the contours and then places points relative to them.
 */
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
    // The two yields lie on either side of 200 kt, so the fusion warning is seen both off and on.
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
    q.fallout.stay = FalloutRequest::Stay{0, 49};
    q.fallout.doseLimitR = 100;
    q.fallout.stayForHours = 8;
    q.fallout.rateBelowRPerHr = 2;
    const Answer a = answerOf(q);
    for (int i = 0; i < kContourCount; ++i) {
        SCOPED_TRACE(i);
        const TipAnswer& tip = a.fallout.tips[std::size_t(i)];
        const answer::RateFigures& f = tip.figures.outdoors;
        // The two factors multiply: 0.5 times 0.7 is 0.35, so the 100 R/hr contour counts as 35.
        const fallout::Bounded r1{kContourRates[i] * 0.35};
        const double arrival =
            fallout::arrivalHours(a.effects.falloutContours[std::size_t(i)].downwindMiles, a.effects, 20);
        EXPECT_EQ(tip.arrivalH, arrival);
        EXPECT_EQ(f.r1.value, r1.value);
        ASSERT_TRUE(f.atTime && f.stay && f.exit && f.entry && f.rateBelow);
        // Fallout arriving after hour 3 has not reached the tip yet; an arrival at exactly 3 still
        // counts as whole.
        EXPECT_EQ(f.atTime->cover, arrival > 3 ? fallout::Cover::BeforeArrival : fallout::Cover::Whole);
        EXPECT_EQ(f.stay->dose.value, fallout::stayDoseAt(r1, arrival, 0, 49).dose.value);
        // The stay runs from 0 to 49 hours. Arrival at 0.2 gives FromHalfHour, arrival at 5 gives
        // Whole, and with arrival at 49 or later the stay is over before the fallout comes.
        EXPECT_EQ(f.stay->cover, arrival < 0.5   ? fallout::Cover::FromHalfHour
                                 : arrival >= 49 ? fallout::Cover::BeforeArrival
                                                 : fallout::Cover::Whole);
        EXPECT_EQ(f.exit->hours.value, fallout::exitAt(r1, arrival, 0, 100).hours.value);
        EXPECT_EQ(f.entry->hours.value, fallout::earliestEntry(r1, arrival, 8, 100).hours.value);
        EXPECT_EQ(f.rateBelow->hours.value, fallout::rateFallsBelow(r1, arrival, 2).hours.value);
        EXPECT_FALSE(tip.figures.best || tip.figures.worst) << "no shelter asked for";
    }
}

// A shelter's figures are those of the rates times the best and the worst
// transmission of its class.
TEST(Assess, ShelterScalesTheRateAtTheBestAndTheWorstOfItsClass) {
    Question q = questionOf(20);
    // An endless stay gives the full dose a tip can deliver, and the limit of 1e9 lies above it,
    // which is what makes the exit time unlimited.
    q.fallout.stay = FalloutRequest::Stay{0, std::numeric_limits<double>::infinity()};
    q.fallout.doseLimitR = 1e9;
    q.fallout.shelter = fallout::shelterNamed("basement");
    ASSERT_TRUE(q.fallout.shelter);
    const Answer a = answerOf(q);
    const answer::ShelteredFigures& f = a.fallout.tips[4].figures;
    ASSERT_TRUE(f.best && f.worst);
    const double outdoors = f.outdoors.stay->dose.value;
    EXPECT_NEAR(f.best->stay->dose.value, outdoors * 0.05, 1e-9 * outdoors);
    EXPECT_NEAR(f.worst->stay->dose.value, outdoors * 0.1, 1e-9 * outdoors);
    EXPECT_TRUE(f.outdoors.exit->unlimited());  // a budget never reached
}

// The point's band and best estimate: inside the innermost contour a bound
// above, outside every contour a bound below, between them an estimate
// within the band; the band's figures, sheltered too, at each of its ends.
TEST(Assess, PointBandAndBestEstimate) {
    using fallout::Bound;
    struct Case {
        double downwind, crosswind;
        double low, high;
        Bound estimateBound, highBound;
    };
    Question q = questionOf(20);
    q.fallout.fissionFraction = 0.5;
    q.fallout.stay = FalloutRequest::Stay{1, 24};
    q.fallout.shelter = fallout::shelterNamed("basement");
    // Asked without a point, only to learn where the contours lie for this yield and wind.
    const Answer plain = answerOf(q);
    const double d100 = plain.effects.falloutContours[3].downwindMiles;
    const double d300 = plain.effects.falloutContours[2].downwindMiles;
    const double between = (d100 + d300) / 2;
    const double inner = plain.effects.falloutContours[0].downwindMiles / 2;
    // The rates are the contours' halved by the fission fraction: between 300 and 100 the band is
    // 50 to 150. Inside the innermost contour both ends are its 1500 and no further contour caps
    // the rate, hence at least; beyond the outermost the band runs from 0 to 0.5.
    for (const Case& c : {
             Case{inner, 0, 1500, 1500, Bound::AtLeast, Bound::AtLeast},
             Case{between, 0, 50, 150, Bound::Exact, Bound::Exact},
             Case{between, 0.01, 50, 150, Bound::Exact, Bound::Exact},
             Case{5000, 0, 0, 0.5, Bound::AtMost, Bound::Exact},
         }) {
        SCOPED_TRACE(c.downwind);
        q.fallout.point = FalloutRequest::Point{{c.downwind, c.crosswind}, std::nullopt};
        const Answer a = answerOf(q);
        ASSERT_TRUE(a.fallout.point);
        const PointAnswer& p = *a.fallout.point;
        EXPECT_EQ(p.bandLow.outdoors.r1.value, c.low);
        EXPECT_EQ(p.bandHigh.outdoors.r1.value, c.high);
        EXPECT_EQ(p.bandHigh.outdoors.r1.bound, c.highBound);
        const fallout::Bounded estimate = p.estimate.outdoors.r1;
        EXPECT_EQ(estimate.bound, c.estimateBound);
        // With both ends at 1500 these two checks leave the estimate no value but 1500.
        EXPECT_GE(estimate.value, c.low);
        EXPECT_LE(estimate.value, std::max(c.high, c.low));
        // Each figure of the estimate, outdoors and sheltered, carries its bound.
        EXPECT_EQ(p.estimate.outdoors.stay->dose.bound, c.estimateBound);
        EXPECT_EQ(p.estimate.worst->stay->dose.bound, c.estimateBound);
        EXPECT_NEAR(p.bandHigh.worst->stay->dose.value, p.bandHigh.outdoors.stay->dose.value * 0.1, 1e-9);
        EXPECT_DOUBLE_EQ(p.distanceMiles, std::hypot(c.downwind, c.crosswind));
        // The arrival time goes by the straight-line distance, not by the downwind part alone.
        EXPECT_EQ(p.arrivalH, fallout::arrivalHours(p.distanceMiles, a.effects, 15));
        // The first decay entry is whole exactly when the fallout has arrived by H+1.
        EXPECT_EQ(p.decay[0].cover == fallout::Cover::Whole, p.arrivalH <= 1);
    }
}

}  // namespace
}  // namespace kestravo
