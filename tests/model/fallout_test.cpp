#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/Fallout.h"

namespace kestravo::fallout {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Hand-worked figures carry four or five significant digits.
void expectNear(double expected, double actual) { EXPECT_NEAR(actual, expected, 1e-4 * std::fabs(expected)); }

TEST(FalloutLaws, DecayByTheOnePointTwoPower) {
    struct Case {
        double r1, hours, rate;
    };
    const Case cases[] = {
        {100, 1, 100},          // the reference time itself
        {100, 7, 9.68016},      // about a tenth after seven times the time
        {1000, 49, 9.37054},    // and a hundredth after 49 times
        {3000, 0.5, 6892.19},   // the earliest time the law holds: 2^1.2 times H+1
        {1, 5000, 3.64113e-5},  // the latest
        {0, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        const Answer a = rateAt(c.r1, c.hours);
        ASSERT_TRUE(a.ok());
        expectNear(c.rate, a.value);
    }
}

TEST(FalloutLaws, TimesOutsideHalfAnHourToFiveThousandHoursAreRefused) {
    struct Case {
        double hours;
        Refusal refusal;
    };
    const Case cases[] = {
        {0.5, Refusal::None},
        {5000, Refusal::None},
        {std::nextafter(0.5, 0.0), Refusal::TooEarly},
        {0, Refusal::TooEarly},
        {-1, Refusal::TooEarly},
        {std::nan(""), Refusal::TooEarly},
        {std::nextafter(5000.0, 1e9), Refusal::TooLate},
        {kInf, Refusal::TooLate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_EQ(checkTime(c.hours), c.refusal);
        EXPECT_EQ(rateAt(100, c.hours).refusal, c.refusal);
        EXPECT_EQ(stayDose(100, c.hours, kInf).refusal, c.refusal);
    }
    // A stay's finite end is held to the same range; its infinite end is not.
    EXPECT_EQ(stayDose(100, 1, std::nextafter(5000.0, 1e9)).refusal, Refusal::TooLate);
    EXPECT_TRUE(stayDose(100, 1, 5000).ok());
    EXPECT_TRUE(stayDose(100, 5000, kInf).ok());
    EXPECT_EQ(stayDose(100, 24, 12).refusal, Refusal::EndNotAfter);
    EXPECT_EQ(latestExit(100, 0.25, 10).refusal, Refusal::TooEarly);
    EXPECT_EQ(latestExit(100, 6000, 10).refusal, Refusal::TooLate);
}

TEST(FalloutLaws, DoseOverAStay) {
    struct Case {
        double r1, ta, tb, dose;
    };
    // 32^0.2 = 2, 243^0.2 = 3 and 1024^0.2 = 4 make the brackets exact.
    const Case cases[] = {
        {100, 1, 32, 250},      // 5 * 100 * (1 - 1/2)
        {10, 1, 243, 33.3333},  // 5 * 10 * (1 - 1/3)
        {8, 32, 1024, 10},      // 5 * 8 * (1/2 - 1/4)
        {100, 1, kInf, 500},    // the whole dose from H+1 on is five times the H+1 rate
        {100, 32, kInf, 250},  {3.8, 2, 14, 5.33246},  // the manual's stay example at 3.8 R/HR
        {100, 12, 12, 0},                              // no time, no dose
        {0, 1, 48, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ta);
        const Answer a = stayDose(c.r1, c.ta, c.tb);
        ASSERT_TRUE(a.ok());
        expectNear(c.dose, a.value);
    }
}

TEST(FalloutLaws, DosesOfASplitStayAddUp) {
    const double cuts[][3] = {{0.5, 3, 5000}, {1, 1.0001, 2}, {2, 14, kInf}, {100, 4000, 5000}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut[1]);
        const double whole = stayDose(42, cut[0], cut[2]).value;
        EXPECT_NEAR(stayDose(42, cut[0], cut[1]).value + stayDose(42, cut[1], cut[2]).value, whole,
                    1e-12 * whole);
    }
}

TEST(FalloutLaws, LatestExitWithinADoseBudget) {
    struct Case {
        double r1, ta, budget, exit;
        bool extrapolated;
    };
    const Case cases[] = {
        {100, 1, 250, 32, false},      // (1 - 250/500)^-5
        {8, 32, 10, 1024, false},      // (1/2 - 10/40)^-5
        {1, 1, 4.99, 3.125e13, true},  // long past the 5000 hours: marked
        {100, 1, 500, kInf, false},    // the bracket is 0: never reached
        {100, 1, 600, kInf, false},    // below 0
        {0, 1, 1, kInf, false},        // nothing there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        const Exit e = latestExit(c.r1, c.ta, c.budget);
        ASSERT_TRUE(e.ok());
        EXPECT_EQ(e.unlimited(), std::isinf(c.exit));
        if (!std::isinf(c.exit)) expectNear(c.exit, e.hours);
        EXPECT_EQ(e.extrapolated, c.extrapolated);
    }
    EXPECT_EQ(latestExit(100, 1, 0).refusal, Refusal::NotPositive);
    EXPECT_EQ(latestExit(100, 1, -5).refusal, Refusal::NotPositive);
    EXPECT_EQ(latestExit(100, 1, std::nan("")).refusal, Refusal::NotPositive);
}

TEST(FalloutLaws, TheDoseOfAStayToTheLatestExitIsTheBudget) {
    struct Case {
        double r1, ta, budget;
    };
    const Case cases[] = {{3000, 0.5, 100}, {1, 0.5, 0.01}, {300, 2.6, 25}, {10, 100, 3}, {0.5, 4000, 1e-4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        const Exit e = latestExit(c.r1, c.ta, c.budget);
        ASSERT_TRUE(e.ok());
        ASSERT_FALSE(e.unlimited());
        ASSERT_GT(e.hours, c.ta);
        if (e.extrapolated) continue;
        EXPECT_NEAR(stayDose(c.r1, c.ta, e.hours).value, c.budget, 1e-9 * c.budget);
    }
    // And the other way round: the exit for a stay's dose is the stay's end.
    for (const double end : {1.5, 24.0, 168.0, 4999.0}) {
        SCOPED_TRACE(end);
        const double dose = stayDose(77, 1, end).value;
        EXPECT_NEAR(latestExit(77, 1, dose).hours, end, 1e-8 * end);
    }
}

TEST(FalloutLaws, ArrivalAndTheStartOfAStay) {
    struct Arrival {
        double miles, cloudMiles, wind, hours;
    };
    const Arrival arrivals[] = {
        {100, 21, 30, 2.63333},                   // the worked example after the manual's wind scaling
        {300, 21, 30, 9.3},     {10, 21, 30, 0},  // within the cloud's radius
        {21, 21, 30, 0},        {45, 0, 0, 3},    // 0 mph is the default 15 mph
    };
    for (const Arrival& a : arrivals) {
        SCOPED_TRACE(a.miles);
        EXPECT_NEAR(arrivalHours(a.miles, a.cloudMiles, a.wind), a.hours, 1e-5);
    }

    struct Stay {
        double arrival, start, end, used, dose;
    };
    const Stay stays[] = {
        {0, 0, 32, 0.5, 5 * 32 * (std::pow(0.5, -0.2) - 0.5)},  // from the earliest time the laws hold
        {1, 0, 32, 1, 5 * 32 * 0.5},                            // from the arrival
        {1, 2, kInf, 2, 5 * 32 * std::pow(2.0, -0.2)},          // from the start asked for
        {30, 0, 24, 30, 0},                                     // the fallout comes after the stay
        {24, 0, 24, 24, 0},
    };
    for (const Stay& s : stays) {
        SCOPED_TRACE(s.arrival);
        const PlaceStay p = stayAt(32, s.arrival, s.start, s.end);
        EXPECT_EQ(p.startHours, s.used);
        ASSERT_TRUE(p.dose.ok());
        EXPECT_NEAR(p.dose.value, s.dose, 1e-9 * s.dose);
    }
    EXPECT_EQ(stayAt(32, 0, 10, 10).dose.refusal, Refusal::EndNotAfter);
}

TEST(FalloutLaws, FractionsAndShelters) {
    for (const double f : {1e-9, 0.5, 1.0}) EXPECT_TRUE(validFraction(f)) << f;
    for (const double f : {0.0, -0.1, 1.0000001, std::nan("")}) EXPECT_FALSE(validFraction(f)) << f;

    const auto basement = shelterNamed("basement");
    ASSERT_TRUE(basement);
    EXPECT_EQ(basement->low, 0.05);
    EXPECT_EQ(basement->high, 0.1);
    EXPECT_FALSE(shelterNamed("Basement"));
    EXPECT_FALSE(shelterNamed(""));
    for (const Shelter& s : kShelters) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(shelterNamed(s.name)->low, s.low);  // every name is found
        EXPECT_GT(s.low, 0);
        EXPECT_LE(s.low, s.high);
        EXPECT_LT(s.high, 1);
    }
}

TEST(FalloutLaws, AxisRateInterpolatesBetweenTheTipsOnLogLogScales) {
    const EffectsResult r = effectsOf({20.0f, 15.0f});
    const auto& c = r.falloutContours;
    const auto tip = [&](int i) { return double(c[std::size_t(i)].downwindMiles); };
    struct Case {
        double miles, rate;
    };
    const Case cases[] = {
        {tip(0), 3000},
        {tip(7), 1},
        {tip(3), 100},
        {std::sqrt(tip(0) * tip(1)), std::sqrt(3000.0 * 1000.0)},  // halfway on both log scales
        {std::sqrt(tip(6) * tip(7)), std::sqrt(3.0)},
        {tip(4) * std::pow(tip(5) / tip(4), 0.25), 30 * std::pow(10.0 / 30.0, 0.25)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.miles);
        const auto rate = axisRate(c, k.miles);
        ASSERT_TRUE(rate);
        EXPECT_NEAR(*rate, k.rate, 1e-9 * k.rate);
    }
    EXPECT_FALSE(axisRate(c, tip(0) * 0.999));
    EXPECT_FALSE(axisRate(c, 0));
    EXPECT_FALSE(axisRate(c, tip(7) * 1.001));
}

}  // namespace
}  // namespace kestravo::fallout
