/*
 * Checks a fallout decay law, and the figures built on it, against hand-worked numbers, limits and
 * round trips. Everything rests on a rate of r1 * t^-1.2, t hours after the burst, and its
 * integral, the dose 5 * r1 * (ta^-0.2 - tb^-0.2). The FalloutLaws tests take mostly plain numbers
 * and expect a refusal outside the law's range of hours; the FalloutAtAPlace tests add an arrival
 * time and a rate that may be only a bound, and expect marks on the result instead of most of
 * those refusals. Results are tested for a refusal before their figures count. The tests share
 * only constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/Fallout.h"

namespace kestravo::fallout {
namespace {

// Stands both for a stay without end, as an input, and for an exit with no limit, as an expected
// result.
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
        // Puts the case's hours into any failure message, since the line number alone would not
        // tell which row of the table failed.
        SCOPED_TRACE(c.hours);
        const Answer a = rateAt(c.r1, c.hours);
        ASSERT_TRUE(a.ok());
        // The tolerance is relative, so an expected 0 leaves none at all: the row with no fallout
        // must give exactly 0.
        expectNear(c.rate, a.value);
    }
}

TEST(FalloutLaws, TimesOutsideHalfAnHourToFiveThousandHoursAreRefused) {
    struct Case {
        double hours;
        Refusal refusal;
    };
    // nextafter gives the neighbouring double, which pins both limits as inclusive: 0.5 and 5000
    // pass and the very next values outside do not. NaN has to come out as TooEarly, so the lower
    // check must be one that NaN fails, such as !(hours >= 0.5); written as hours < 0.5 it would
    // let NaN through.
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
        // With an infinite end only the start can be refused, so the same expected refusal serves
        // all three functions.
        EXPECT_EQ(stayDose(100, c.hours, kInf).refusal, c.refusal);
    }
    // A stay's finite end is held to the same range; its infinite end is not.
    EXPECT_EQ(stayDose(100, 1, std::nextafter(5000.0, 1e9)).refusal, Refusal::TooLate);
    EXPECT_TRUE(stayDose(100, 1, 5000).ok());
    EXPECT_TRUE(stayDose(100, 5000, kInf).ok());
    // Both times are within the range here, so the refusal can come only from their order. An end
    // equal to the start is no refusal in stayDose: the next test expects a dose of 0 for 12 to
    // 12.
    EXPECT_EQ(stayDose(100, 24, 12).refusal, Refusal::EndNotAfter);
    // The budget of 10 is a valid one, which leaves the start time as the sole ground for refusal
    // in these two calls.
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
    // Each row is a start, a cut and an end. They take in both limits of the range, a very short
    // first piece (1 to 1.0001) and an open end, where the second power in the bracket drops to 0.
    const double cuts[][3] = {{0.5, 3, 5000}, {1, 1.0001, 2}, {2, 14, kInf}, {100, 4000, 5000}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut[1]);
        const double whole = stayDose(42, cut[0], cut[2]).value;
        EXPECT_NEAR(stayDose(42, cut[0], cut[1]).value + stayDose(42, cut[1], cut[2]).value, whole,
                    1e-12 * whole);
    }
}

// Setting the dose equal to the budget and solving for the end gives (ta^-0.2 - budget / (5 *
// r1))^-5. When that bracket is 0 or less, even an endless stay keeps within the budget, and the
// exit is unlimited.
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
        // A relative tolerance means nothing for an infinite exit, so such rows are judged by
        // unlimited() alone.
        if (!std::isinf(c.exit)) expectNear(c.exit, e.hours);
        // An unlimited exit is not marked as extrapolated here. exitAt differs: it marks a budget
        // that is never reached, unless the rate is 0.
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
        // stayDose refuses a finite end past 5000 hours, so an extrapolated exit cannot be put
        // back into it.
        if (e.extrapolated) continue;
        EXPECT_NEAR(stayDose(c.r1, c.ta, e.hours).value, c.budget, 1e-9 * c.budget);
    }
    // And the other way round: the exit for a stay's dose is the stay's end.
    for (const double end : {1.5, 24.0, 168.0, 4999.0}) {
        SCOPED_TRACE(end);
        const double dose = stayDose(77, 1, end).value;
        // The hours are the bracket raised to the power -5, which makes a small relative error in
        // the bracket about five times as large. The tolerance is ten times wider than in the loop
        // above.
        EXPECT_NEAR(latestExit(77, 1, dose).hours, end, 1e-8 * end);
    }
}

TEST(FalloutLaws, Arrival) {
    struct Arrival {
        double miles, cloudMiles, wind, hours;
    };
    // The expected hours are (miles - cloudMiles) / wind, and 0 where that would be negative: (100
    // - 21) / 30 = 2.63333, and 45 / 15 = 3 with the default wind.
    const Arrival arrivals[] = {
        {100, 21, 30, 2.63333},                   // the worked example after the manual's wind scaling
        {300, 21, 30, 9.3},     {10, 21, 30, 0},  // within the cloud's radius
        {21, 21, 30, 0},        {45, 0, 0, 3},    // 0 mph is the default 15 mph
    };
    for (const Arrival& a : arrivals) {
        SCOPED_TRACE(a.miles);
        EXPECT_NEAR(arrivalHours(a.miles, a.cloudMiles, a.wind), a.hours, 1e-5);
    }
}

TEST(FalloutLaws, FractionsAndShelters) {
    // A valid fraction lies above 0 and goes up to and including 1; NaN is not valid.
    for (const double f : {1e-9, 0.5, 1.0}) EXPECT_TRUE(validFraction(f)) << f;
    for (const double f : {0.0, -0.1, 1.0000001, std::nan("")}) EXPECT_FALSE(validFraction(f)) << f;

    const auto basement = shelterNamed("basement");
    ASSERT_TRUE(basement);
    EXPECT_EQ(basement->low, 0.05);
    EXPECT_EQ(basement->high, 0.1);
    // The lookup is case-sensitive: a capital letter is enough to find nothing.
    EXPECT_FALSE(shelterNamed("Basement"));
    EXPECT_FALSE(shelterNamed(""));
    // Running through the whole table holds a newly added shelter to the same rules: it is found
    // under its own name, and 0 < low <= high < 1.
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
    // Distances are read from the computed contours rather than written down, so the cases below
    // test the interpolation alone and stay valid if the contour distances change.
    const auto tip = [&](int i) { return double(c[std::size_t(i)].downwindMiles); };
    struct Case {
        double miles, rate;
    };
    // At a tip the contour's own rate must come back. Halfway between two logarithms is the
    // geometric mean, so between 3000 and 1000 the rate is sqrt(3000 * 1000), about 1732, and not
    // 2000. The last row goes a quarter of the way from 30 to 10: 30 * (1/3)^0.25, about 22.8.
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
    // There is no extrapolation along the axis: a tenth of a percent inside the first tip or
    // beyond the last one already gives no rate.
    EXPECT_FALSE(axisRate(c, tip(0) * 0.999));
    EXPECT_FALSE(axisRate(c, 0));
    EXPECT_FALSE(axisRate(c, tip(7) * 1.001));
}

// ---------------------------------------------------------------------------
// Figures at a place

constexpr Bounded kExact3000{3000};
// The value is the contour's rate, and the bound tells on which side of it the true rate lies.
constexpr Bounded kAbove3000{3000, Bound::AtLeast};  // above the innermost contour
constexpr Bounded kBelow1{1, Bound::AtMost};         // beyond the outermost

// The dose counts from the later of the arrival and the start, and from 0.5 h if that is earlier
// still. Cover records what was left out. A stay that ends by the arrival is BeforeArrival even if
// it also ends by 0.5 h, as the row with arrival 0.6 and end 0.5 shows.
TEST(FalloutAtAPlace, TheHalfHourIsSaidNeverZero) {
    // 0.5^-0.2 = 1.1486984, 2^-0.2 = 0.8705506, 4000^-0.2 = 0.1903654, 5000^-0.2 = 0.1820564.
    struct Case {
        const char* what;
        double arrival, start, end;
        Cover cover;
        // dose carries the law past 5000 h, while withinRange stops there. From 4000 h without end
        // at 100 R/HR these are 500 * 0.1903654 = 95.2 and 500 * (0.1903654 - 0.1820564) = 4.15.
        double from, dose, withinRange;
        bool extrapolated;
    };
    // 1024 * 1024 is 2^20, whose power -0.2 is 2^-4, hence the 1/16. In the BeforeHalfHour rows
    // the start stays as it was, 0 or 0.1, and is not moved up to 0.5.
    const Case cases[] = {
        {"wholly after 0.5 h", 0, 1, 32, Cover::Whole, 1, 250, 250, false},
        {"from the arrival, after 0.5 h", 2, 0, kInf, Cover::Whole, 2, 500 * 0.8705506,
         500 * (0.8705506 - 0.1820564), true},
        {"across 0.5 h: from 0.5 h, partial", 0, 0, 32, Cover::FromHalfHour, 0.5, 500 * (1.1486984 - 0.5),
         500 * (1.1486984 - 0.5), false},
        {"across 0.5 h, the fallout arriving within it", 0.3, 0.1, 32, Cover::FromHalfHour, 0.5,
         500 * (1.1486984 - 0.5), 500 * (1.1486984 - 0.5), false},
        {"wholly before 0.5 h", 0, 0, 0.5, Cover::BeforeHalfHour, 0, 0, 0, false},
        {"after the arrival, wholly before 0.5 h", 0, 0.1, 0.5, Cover::BeforeHalfHour, 0.1, 0, 0, false},
        {"ends before the arrival", 0.6, 0, 0.5, Cover::BeforeArrival, 0.6, 0, 0, false},
        {"ends at the arrival", 30, 0, 30, Cover::BeforeArrival, 30, 0, 0, false},
        {"past 5000 h", 0, 4000, kInf, Cover::Whole, 4000, 500 * 0.1903654, 500 * (0.1903654 - 0.1820564),
         true},
        {"a finite end past 5000 h", 0, 1, 1024 * 1024, Cover::Whole, 1, 500 * (1 - 1.0 / 16),
         500 * (1 - 0.1820564), true},
        {"wholly past 5000 h", 0, 6000, kInf, Cover::Whole, 6000, 500 * std::pow(6000.0, -0.2), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StayDose d = stayDoseAt({100}, c.arrival, c.start, c.end);
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(d.cover, c.cover);
        // A stay that ends before the fallout arrives has a real dose of 0 and counts as given.
        // One that ends by 0.5 h with fallout present does not: its 0 stands for a dose the law
        // cannot tell.
        EXPECT_EQ(d.given(), c.cover != Cover::BeforeHalfHour);
        EXPECT_EQ(d.fromHours, c.from);
        EXPECT_NEAR(d.dose.value, c.dose, 1e-5 * c.dose);
        EXPECT_NEAR(d.withinRangeR, c.withinRange, 1e-5 * c.withinRange);
        EXPECT_EQ(d.extrapolated, c.extrapolated);
        EXPECT_EQ(d.dose.bound, Bound::Exact);
    }
    // The 3000 R/HR tip from 4000 h on: 2855 rad, of which 125 within the law's range.
    const StayDose late = stayDoseAt(kExact3000, 0.4, 4000, kInf);
    EXPECT_EQ(std::lround(late.dose.value), 2855);
    EXPECT_EQ(std::lround(late.withinRangeR), 125);
    EXPECT_TRUE(late.extrapolated);

    // An end equal to the start is refused here, unlike in stayDose, and so are an earlier end and
    // NaN.
    for (const double end : {1.0, 0.0, std::nan("")})
        EXPECT_EQ(stayDoseAt({100}, 0, 1, end).refusal, Refusal::EndNotAfter);
}

TEST(FalloutAtAPlace, AShortStayLongAfterTheBurstIsTheRateTimesItsLength) {
    // The plain difference of the two powers would lose every digit here.
    for (const double start : {10.0, 1000.0, 4999.0, 1e7}) {
        SCOPED_TRACE(start);
        // The stay is so short that the rate falls by only about 1.2e-11 of itself, so rate times
        // length is as good as exact. The two powers differ by about 2e-12 of their size, too
        // little for a plain subtraction of doubles to meet the 1e-6 tolerance.
        const double end = start * (1 + 1e-11);
        const double dose = stayDoseAt({100}, 0, start, end).dose.value;
        // The length is taken as end - start, which is exact for doubles this close, because end
        // itself has been rounded. The start at 1e7 h shows that the precision must also hold far
        // past 5000 h.
        EXPECT_NEAR(dose, 100 * std::pow(start, -1.2) * (end - start), 1e-6 * dose);
    }
}

TEST(FalloutAtAPlace, AnOpenEndGivesBoundsOnEachFigure) {
    // 1000 kt at 20 mph, the point 1 mile downwind: above the 3000 R/HR
    // contour, the fallout there from 0 h; --time 2 --stay 0,24 --dose-limit 50.
    const RateReading rate = rateAtPlace(kAbove3000, 0, 2);
    EXPECT_EQ(std::lround(rate.rate.value), 1306);
    EXPECT_EQ(rate.rate.bound, Bound::AtLeast);
    EXPECT_EQ(rate.cover, Cover::Whole);  // arrived

    const StayDose stay = stayDoseAt(kAbove3000, 0, 0, 24);
    EXPECT_EQ(std::lround(stay.dose.value), 9286);  // over 9286 rad
    EXPECT_EQ(stay.dose.bound, Bound::AtLeast);
    EXPECT_EQ(stay.cover, Cover::FromHalfHour);

    const When exit = exitAt(kAbove3000, 0, 0, 50);
    ASSERT_TRUE(exit.ok());
    // From 0.5 h the bracket is 1.1486984 - 50 / 15000 = 1.1453651, and its power -5 is 0.50732.
    // Two things push the true exit earlier, the higher true rate and the dose before 0.5 h, so
    // the bound is Before.
    EXPECT_NEAR(exit.hours.value, 0.50732, 1e-5);  // leave before 0.507 h
    EXPECT_EQ(exit.hours.bound, Bound::Before);
    EXPECT_TRUE(exit.fromHalfHour);

    // Each figure takes the side its rate's bound gives it: the dose rises
    // with the rate, the exit comes earlier, the entry and the fall below a
    // rate later.
    struct Case {
        Bounded r1;
        Bound rate, exit, entry;
    };
    const Case cases[] = {
        {kExact3000, Bound::Exact, Bound::Exact, Bound::Exact},
        {kAbove3000, Bound::AtLeast, Bound::Before, Bound::After},
        {kBelow1, Bound::AtMost, Bound::After, Bound::Before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r1.value);
        EXPECT_EQ(rateAtPlace(c.r1, 1, 6).rate.bound, c.rate);
        EXPECT_EQ(stayDoseAt(c.r1, 1, 0, 48).dose.bound, c.rate);
        // Arguments are the rate, arrival, start and budget. Starting at 2 h keeps clear of the
        // cut at 0.5 h, which would add a bound of its own to the one from the rate.
        const When e = exitAt(c.r1, 1, 2, 1);
        ASSERT_TRUE(e.ok());
        EXPECT_EQ(e.hours.bound, c.exit);
        // Here the third argument is the length of the stay, not its start. Even at 1 R/HR, 4
        // hours from the arrival give about 1.38, over the budget of 1, so the entry has to be put
        // off for all three rates.
        EXPECT_EQ(earliestEntry(c.r1, 1, 4, 1).hours.bound, c.entry);
        EXPECT_EQ(rateFallsBelow(c.r1, 1, 0.01).hours.bound, c.entry);
        for (const RateReading& r : decayTable(c.r1, 0)) EXPECT_EQ(r.rate.bound, c.rate);
    }
}

TEST(FalloutAtAPlace, ExitsFromTheHalfHourOpenEndsAndBudgetsNeverReached) {
    struct Case {
        const char* what;
        Bounded r1;
        double arrival, start, budget;
        Refusal refusal;
        double hours;  // infinite: no limit
        Bound bound;
        bool fromHalfHour, extrapolated;
    };
    // The two Unbounded rows show when no answer is possible. Above 3000 R/HR a budget of 1e6 is
    // not reached at 3000 itself, but a higher true rate might reach it, so "no limit" cannot be
    // claimed. Below 1 R/HR, from before 0.5 h, the lower true rate moves the exit later while the
    // omitted early dose moves it earlier. By contrast, a budget never reached at 1 R/HR is not
    // reached at any lower rate either, so that answer stands.
    const Case cases[] = {
        {"after 0.5 h", {100}, 1, 0, 250, Refusal::None, 32, Bound::Exact, false, false},
        {"from the start asked for", {8}, 1, 32, 10, Refusal::None, 1024, Bound::Exact, false, false},
        // The dose before 0.5 h is left out: the true exit is earlier.
        {"from before 0.5 h",
         {100},
         0,
         0,
         100,
         Refusal::None,
         std::pow(std::pow(0.5, -0.2) - 0.2, -5),
         Bound::Before,
         true,
         false},
        {"long past 5000 h", {1}, 1, 0, 4.99, Refusal::None, 3.125e13, Bound::Exact, false, true},
        // The law carried to the end of time does not reach the budget.
        {"never reached", {100}, 1, 0, 500, Refusal::None, kInf, Bound::Exact, false, true},
        {"never reached beyond the outermost contour", kBelow1, 1, 0, 5, Refusal::None, kInf, Bound::After,
         false, true},
        {"nothing there", {0}, 0, 0, 1, Refusal::None, kInf, Bound::Exact, false, false},
        // An exit earlier than no limit, or one whose two bounds pull apart, bounds nothing.
        {"never reached at the open end", kAbove3000, 1, 0, 1e6, Refusal::Unbounded, 0, Bound::Exact, false,
         false},
        {"from before 0.5 h beyond the outermost contour", kBelow1, 0, 0, 0.1, Refusal::Unbounded, 0,
         Bound::Exact, false, false},
        {"no budget", {100}, 1, 0, 0, Refusal::NotPositive, 0, Bound::Exact, false, false},
        {"a budget that is not a number",
         {100},
         1,
         0,
         std::nan(""),
         Refusal::NotPositive,
         0,
         Bound::Exact,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const When e = exitAt(c.r1, c.arrival, c.start, c.budget);
        EXPECT_EQ(e.refusal, c.refusal);
        // A refused result carries no figures to compare; the remaining columns of those rows are
        // only fillers.
        if (!e.ok()) continue;
        EXPECT_EQ(e.unlimited(), std::isinf(c.hours));
        if (!std::isinf(c.hours)) expectNear(c.hours, e.hours.value);
        EXPECT_EQ(e.hours.bound, c.bound);
        EXPECT_EQ(e.fromHalfHour, c.fromHalfHour);
        EXPECT_EQ(e.extrapolated, c.extrapolated);
    }
    // The dose of the stay to the exit is the budget.
    for (const double budget : {0.5, 25.0, 300.0}) {
        SCOPED_TRACE(budget);
        // The fallout arrives at 2.6 h, so exit and dose both count from there and nothing is cut
        // off at 0.5 h. Otherwise the two would not have to agree with the budget.
        const When e = exitAt({300}, 2.6, 0, budget);
        EXPECT_NEAR(stayDoseAt({300}, 2.6, 0, e.hours.value).dose.value, budget, 1e-9 * budget);
    }
}

// A later entry means a lower dose, so there is one earliest entry that meets the budget. If the
// first possible moment, the later of the arrival and 0.5 h, already meets it, that moment is the
// answer and atStart is set.
TEST(FalloutAtAPlace, TheEarliestEntryForAStayWithinABudget) {
    struct Case {
        const char* what;
        Bounded r1;
        double arrival, length, budget, entry;
        bool atStart, extrapolated;
    };
    // Scaling 80 by 0.1 gives the same 8 as the first row, hence the same entry at 32 h. The 0 in
    // the last row means that no entry was worked out by hand; it is held only to the budget
    // checks in the loop.
    const Case cases[] = {
        // 5 * 8 * (32^-0.2 - 1024^-0.2) = 10, and 5 * 100 * 32^-0.2 = 250.
        {"a stay of 992 h", {8}, 1, 992, 10, 32, false, false},
        {"a stay without end", {100}, 1, kInf, 250, 32, false, true},
        {"sheltered, at a tenth of the rate", scaledBy({80}, 0.1), 1, 992, 10, 32, false, false},
        {"within the budget from the arrival", {8}, 3, 1, 100, 3, true, false},
        {"within the budget from 0.5 h", {8}, 0, 1, 100, 0.5, true, false},
        {"nothing there", {0}, 0, 10, 1, 0.5, true, false},
        {"a late entry", {3000}, 0, 24, 0.001, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const When e = earliestEntry(c.r1, c.arrival, c.length, c.budget);
        ASSERT_TRUE(e.ok());
        EXPECT_EQ(e.atStart, c.atStart);
        EXPECT_EQ(e.extrapolated, c.extrapolated);
        if (c.entry > 0) {
            EXPECT_NEAR(e.hours.value, c.entry, 1e-9 * c.entry);
        }
        // Within the budget at the entry, over it a little before.
        const double end = e.hours.value + c.length;
        // The slack is just a few rounding steps of a double, so an entry that is slightly too
        // early fails: the search has to end on the side that keeps within the budget.
        EXPECT_LE(stayDoseAt(c.r1, c.arrival, e.hours.value, end).dose.value, c.budget * (1 + 1e-15));
        if (!e.atStart) {
            // Together with the check above this pins the entry from both sides: a billionth part
            // earlier and the dose must already be over the budget.
            const double earlier = e.hours.value * (1 - 1e-9);
            EXPECT_GT(stayDoseAt(c.r1, c.arrival, earlier, earlier + c.length).dose.value, c.budget);
        }
    }
    EXPECT_EQ(earliestEntry({8}, 1, 0, 10).refusal, Refusal::EndNotAfter);
    EXPECT_EQ(earliestEntry({8}, 1, 1, 0).refusal, Refusal::NotPositive);
}

TEST(FalloutAtAPlace, TheTimeTheRateFallsBelowAGivenRate) {
    struct Case {
        const char* what;
        Bounded r1;
        double arrival, below, hours;
        bool atStart, extrapolated;
    };
    // The time is (r1 / below)^(1 / 1.2): 100^(5/6) = 46.4159, and 10^6 to the same power is 1e5.
    // In the atStart rows the rate is already lower when the count begins: 1000 * 100^-1.2 is
    // about 3.98, under the 10 asked for.
    const Case cases[] = {
        {"a hundredth of the H+1 rate", {1000}, 1, 10, 46.4159, false, false},
        {"at the H+1 rate itself", {50}, 0, 50, 1, false, false},
        {"below it when the fallout arrives", {1000}, 100, 10, 100, true, false},
        {"below it at 0.5 h", {10}, 0, 100, 0.5, true, false},
        {"long past 5000 h", {1000}, 0, 0.001, 1e5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const When w = rateFallsBelow(c.r1, c.arrival, c.below);
        ASSERT_TRUE(w.ok());
        expectNear(c.hours, w.hours.value);
        EXPECT_EQ(w.atStart, c.atStart);
        EXPECT_EQ(w.extrapolated, c.extrapolated);
        // At the start the rate may be well under the given one, so only a crossing found later
        // can be checked by putting its time back into the law.
        if (!w.atStart) expectNear(c.below, rateAtPlace(c.r1, c.arrival, w.hours.value).rate.value);
    }
    // A power law approaches 0 without reaching it, so there is no time at which the rate falls
    // below 0.
    EXPECT_EQ(rateFallsBelow({100}, 0, 0).refusal, Refusal::RateNotPositive);
}

TEST(FalloutAtAPlace, TheDecayTableAndTheRateAtATime) {
    const auto table = decayTable({100}, 5);
    const double hours[] = {1, 2, 3, 6, 12, 24, 48, 168, 336, 720};
    // The loop indexes hours by the table's size, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(table.size(), std::size(hours));
    for (std::size_t k = 0; k < table.size(); ++k) {
        SCOPED_TRACE(hours[k]);
        EXPECT_EQ(kDecayTableHours[k], hours[k]);
        if (hours[k] < 5) {
            // Hours before the arrival keep their row and are marked, so that a row's index always
            // matches kDecayTableHours.
            EXPECT_EQ(table[k].cover, Cover::BeforeArrival);
        } else {
            EXPECT_EQ(table[k].cover, Cover::Whole);
            expectNear(100 * std::pow(hours[k], -1.2), table[k].rate.value);
        }
    }

    EXPECT_EQ(rateAtPlace({100}, 0, 0.25).cover, Cover::BeforeHalfHour);
    // With the fallout still to come at 0.25 h, BeforeArrival wins over BeforeHalfHour, the same
    // order as for stays.
    EXPECT_EQ(rateAtPlace({100}, 0.3, 0.25).cover, Cover::BeforeArrival);
    EXPECT_TRUE(rateAtPlace({100}, 0, 6000).extrapolated);
    // The limit belongs to the range: at exactly 5000 h the rate is not yet extrapolated.
    EXPECT_FALSE(rateAtPlace({100}, 0, 5000).extrapolated);
}

}  // namespace
}  // namespace kestravo::fallout
