/*
 * Checks the figures of the effects model directly, with no console involved: each test passes a
 * yield and a windspeed to effectsOf and looks at the result it returns. The laws are pinned down
 * from several sides, first by their coefficients at 1 kt, then by their exponents read back from
 * two yields, then by single values compared to the last bit. Other tests sweep the accepted
 * yields to show that the figures stay in order and fit the fields they are shown in. The crater
 * figures come from a function of their own and are tested last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/Effects.h"
#include "support/EffectsFigures.h"

namespace kestravo {
namespace {

// The value as a picture with two decimals shows it.
double twoDecimals(float value) { return std::floor(double(value) * 100.0 + 0.5) / 100.0; }

// Yields from far below a kiloton up to the largest accepted, evenly spread
// on a logarithmic scale, with the exact ends included.
std::vector<float> yieldSweep() {
    std::vector<float> yields;
    const double lo = std::log(1e-6), hi = std::log(199999.98);
    constexpr int kSteps = 400;
    // The sweep stops one step short of the upper end, and each yield is about 1.067 times the one
    // before. The top value is added by hand below, because going through the logarithm and back
    // might miss it or land above the accepted limit.
    for (int i = 0; i < kSteps; ++i) yields.push_back(float(std::exp(lo + (hi - lo) * i / kSteps)));
    yields.push_back(1.0f);
    yields.push_back(199999.98f);
    return yields;
}

// Any power of 1 is 1, and the wind factor at 15 mph is 1 too, so each figure here is the bare
// coefficient of its law. That allows exact comparison.
TEST(Effects, AtOneKilotonAndFifteenMphEachFigureIsItsCoefficient) {
    const EffectsResult r = effectsOf({1.0f, 15.0f});
    EXPECT_EQ(r.windFactor, 1.0f);

    const float contours[kContourCount][3] = {
        {0.95f, 0.0076f, 0.026f}, {1.8f, 0.036f, 0.06f}, {4.5f, 0.13f, 0.2f},  {8.9f, 0.38f, 0.39f},
        {16.0f, 0.76f, 0.53f},    {24.0f, 1.4f, 0.68f},  {30.0f, 2.2f, 0.89f}, {40.0f, 3.3f, 1.5f},
    };
    for (int i = 0; i < kContourCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.falloutContours[i].downwindMiles, contours[i][0]);
        EXPECT_EQ(r.falloutContours[i].widthMiles, contours[i][1]);
        EXPECT_EQ(r.falloutContours[i].gzWidthMiles, contours[i][2]);
    }

    EXPECT_EQ(r.fireballRadiusFt, 150.0f);
    EXPECT_EQ(r.noLocalFalloutHeightFt, 180.0f);
    EXPECT_EQ(r.breakawayRadiusAirFt, 90.0f);
    EXPECT_EQ(r.breakawayRadiusSurfaceFt, 145.0f);
    EXPECT_EQ(r.casualtyRadiusMiles, float(1308.115356445312 / 1610.0));
    EXPECT_EQ(r.onePsiMiles, float(1.4020357));
    EXPECT_EQ(r.windAtOneMileMph, 47.52f);
    EXPECT_EQ(r.secondDegreeBurnMiles, 0.5895426f);
    EXPECT_EQ(r.cloudTopFt, float(14378.8379));
    EXPECT_EQ(r.cloudBottomFt, 8226.051f);
    EXPECT_EQ(r.cloudRadiusFt, 5121.6f);

    // These are given to two decimals only, so the model's figures are rounded the same way before
    // they are compared.
    const double prefactors[kPromptDoseLevels] = {0.16, 0.22, 0.34, 0.46, 0.51, 0.54,
                                                  0.58, 0.67, 0.69, 0.93, 1.16, 1.87};
    for (int k = 0; k < kPromptDoseLevels; ++k)
        EXPECT_DOUBLE_EQ(twoDecimals(r.promptDoseMiles[k]), prefactors[k]) << "level " << k;
}

// For the lowest contour's downwind distance the sum is 40 times 1000 to the power 0.45, about
// 22.387, times the wind factor 2, which gives 1790.98. The fireball is only compared closely,
// since its exponent is a third in single precision and 1000 to that power is not exactly 10.
TEST(Effects, OneMegatonAtFortyFiveMphMatchesTheWorkedFigures) {
    const EffectsResult r = effectsOf({1000.0f, 45.0f});
    EXPECT_EQ(r.windFactor, 2.0f);
    const FalloutContour& highest = r.falloutContours[0];
    const FalloutContour& lowest = r.falloutContours[7];
    EXPECT_DOUBLE_EQ(twoDecimals(highest.downwindMiles), 42.54);
    EXPECT_DOUBLE_EQ(twoDecimals(highest.widthMiles), 5.78);
    EXPECT_DOUBLE_EQ(twoDecimals(highest.gzWidthMiles), 2.86);
    EXPECT_DOUBLE_EQ(twoDecimals(lowest.downwindMiles), 1790.98);
    EXPECT_DOUBLE_EQ(twoDecimals(lowest.widthMiles), 181.78);
    EXPECT_DOUBLE_EQ(twoDecimals(lowest.gzWidthMiles), 50.95);
    EXPECT_NEAR(r.fireballRadiusFt, 1500.0f, 1500.0f * 1e-6f);
    EXPECT_DOUBLE_EQ(twoDecimals(r.promptDoseMiles[4]), 1.65);
}

// The power of the yield each contour dimension grows with, read back from
// two yields: downwind 0.45 for all, then the width's and the GZ width's own.
TEST(Effects, ContourDimensionsGrowWithTheirOwnPowerOfTheYield) {
    const double exponents[kContourCount][3] = {
        {0.45, 0.86, 0.58}, {0.45, 0.76, 0.57}, {0.45, 0.66, 0.48}, {0.45, 0.6, 0.42},
        {0.45, 0.56, 0.41}, {0.45, 0.53, 0.41}, {0.45, 0.5, 0.41},  {0.45, 0.48, 0.41},
    };
    const EffectsResult small = effectsOf({0.01f, 30.0f});
    const EffectsResult large = effectsOf({10000.0f, 30.0f});
    // The two yields are a factor of a million apart. In the ratio of two figures the coefficient
    // and the wind factor cancel, and the logarithm of that ratio over the logarithm of a million
    // is the exponent. A downwind distance that grows about 501 times, for example, gives 0.45.
    const auto exponentOf = [](float atSmall, float atLarge) {
        return std::log(double(atLarge) / double(atSmall)) / std::log(1e6);
    };
    for (int i = 0; i < kContourCount; ++i) {
        const FalloutContour& s = small.falloutContours[i];
        const FalloutContour& l = large.falloutContours[i];
        EXPECT_NEAR(exponentOf(s.downwindMiles, l.downwindMiles), exponents[i][0], 1e-6) << i;
        EXPECT_NEAR(exponentOf(s.widthMiles, l.widthMiles), exponents[i][1], 1e-6) << i;
        EXPECT_NEAR(exponentOf(s.gzWidthMiles, l.gzWidthMiles), exponents[i][2], 1e-6) << i;
    }
}

TEST(Effects, OtherFiguresGrowWithTheirOwnPowerOfTheYield) {
    // The model's cube roots use a third rounded to single precision, about 1e-8 away from the
    // true third. The tolerance below is too wide to tell the two apart; the precision test
    // further down does that.
    const double oneThird = double(1.0f / 3.0f);
    const double exponents[] = {oneThird, 0.4059277181243897, oneThird, oneThird, oneThird, 0.5134242,
                                0.4734,   0.3908723,          0.224791, 0.23547,  0.42};
    // The exponents are matched to kScalarFigures by position. This only guards the number of
    // entries, so a change of order there has to be repeated here by hand.
    static_assert(std::size(exponents) == std::size(kScalarFigures));
    const EffectsResult small = effectsOf({0.01f, 15.0f});
    const EffectsResult large = effectsOf({10000.0f, 15.0f});
    for (std::size_t n = 0; n < std::size(kScalarFigures); ++n) {
        const NamedFigure& f = kScalarFigures[n];
        const double grown = std::log(double(large.*f.field) / double(small.*f.field)) / std::log(1e6);
        EXPECT_NEAR(grown, exponents[n], 1e-7) << f.name;
    }
    // The exponent depends on the dose level itself. At level 1 the power is 1 and the exponent is
    // the bare 0.1206; at 18000 it rises to about 0.205 and at 0.001 it falls to about 0.083.
    // Distances for high doses therefore grow faster with the yield than those for low doses.
    const double levels[kPromptDoseLevels] = {18000, 10000, 3000, 1000, 600, 450,
                                              300,   125,   100,  10,   1,   0.001};
    for (int k = 0; k < kPromptDoseLevels; ++k) {
        const double grown =
            std::log(double(large.promptDoseMiles[k]) / double(small.promptDoseMiles[k])) / std::log(1e6);
        EXPECT_NEAR(grown, 0.12064716219902 * std::pow(levels[k], 0.053974319249392), 1e-7) << "level " << k;
    }
}

// Whether a constant is held in single or double precision shows in the
// stored figure. Each expected value below was worked out separately from the
// law, evaluated in double with its constants held as the model holds them;
// at each yield chosen, holding the exponent (or the cube root's third) in
// the other precision stores a different single-precision value. None of the
// values lies near a rounding boundary of the stored float.
TEST(Effects, EachLawHoldsItsConstantsInTheirOwnPrecision) {
    struct Case {
        const char* name;
        float yieldKt, windMph;
        std::function<float(const EffectsResult&)> figure;
        float expected;
    };
    // The figures are compared exactly, so changing a constant between float and double, or
    // reordering a calculation so that it rounds differently, can fail here even when no displayed
    // digit changes. The fireball, for one, is 150 times the cube root of 20, which is 2.7144.
    const Case cases[] = {
        {"fireball, single third", 20, 15, [](const EffectsResult& r) { return r.fireballRadiusFt; },
         407.162659f},
        {"1 psi, single exponent", 1000, 15, [](const EffectsResult& r) { return r.onePsiMiles; },
         48.6442757f},
        {"blast wind", 50, 15, [](const EffectsResult& r) { return r.windAtOneMileMph; }, 302.809021f},
        {"burns", 20, 15, [](const EffectsResult& r) { return r.secondDegreeBurnMiles; }, 1.90130508f},
        {"cloud top, single exponent", 1000, 15, [](const EffectsResult& r) { return r.cloudTopFt; },
         67935.5078f},
        {"cloud bottom", 20, 15, [](const EffectsResult& r) { return r.cloudBottomFt; }, 16655.0098f},
        {"cloud radius", 1000, 15, [](const EffectsResult& r) { return r.cloudRadiusFt; }, 93197.7891f},
        {"1 R/HR downwind", 1000, 45,
         [](const EffectsResult& r) { return r.falloutContours[7].downwindMiles; }, 1790.97681f},
        {"1 R/HR width", 20, 45, [](const EffectsResult& r) { return r.falloutContours[7].widthMiles; },
         27.7995853f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.figure(effectsOf({c.yieldKt, c.windMph})), c.expected)
            << c.name << " at " << c.yieldKt << " kt";
}

TEST(Effects, DisplayUnitSwitchesToMegatonsAtOneThousandKilotons) {
    struct Case {
        float yieldKt;
        const char* unit;
        float shown;
    };
    // 1000 kt itself already counts as megatons, and 999.99 does not. Only the displayed yield is
    // divided by 1000; the laws go on working in kilotons.
    const Case cases[] = {
        {0.5f, " KILOTONS", 0.5f},
        {20.0f, " KILOTONS", 20.0f},
        {999.99f, " KILOTONS", 999.99f},
        {1000.0f, " MEGATONS", 1.0f},
        {2500.0f, " MEGATONS", 2.5f},
        {150000.0f, " MEGATONS", 150.0f},
        {199999.98f, " MEGATONS", 199999.98f / 1000.0f},
    };
    for (const Case& c : cases) {
        const EffectsResult r = effectsOf({c.yieldKt, 15.0f});
        EXPECT_EQ(r.yieldUnitText, c.unit) << c.yieldKt;
        EXPECT_EQ(r.displayYield, c.shown) << c.yieldKt;
    }
}

TEST(Effects, WindFactorHasSlopeOneSixtiethUpToFifteenAndOneThirtiethAbove) {
    struct Case {
        float windMph;
        float factor;
    };
    // Up to 15 mph the factor is 1 less a sixtieth for each mph missing, so 8 mph gives 1 - 7/60,
    // about 0.883. Above that it is 1 plus a thirtieth for each mph more, so 30 mph gives 1.5 and
    // 45 mph gives 2. Both branches meet at 1 for 15 mph.
    const Case cases[] = {
        {8.0f, float(1.0 - 7.0 / 60.0)},
        {14.0f, float(1.0 - 1.0 / 60.0)},
        {15.0f, 1.0f},
        {16.0f, float(1.0 + 1.0 / 30.0)},
        {30.0f, 1.5f},
        {45.0f, 2.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(effectsOf({20.0f, c.windMph}).windFactor, c.factor) << c.windMph;
    EXPECT_NEAR(effectsOf({20.0f, 8.0f}).windFactor, 0.8833333f, 1e-7f);
}

TEST(Effects, WindspeedChangesOnlyTheWindFactorAndTheContours) {
    for (float yield : {0.2f, 20.0f, 5000.0f}) {
        // At 15 mph the wind factor is 1, so this result holds the contours before any wind
        // correction and serves as the base for the others.
        const EffectsResult calm = effectsOf({yield, 15.0f});
        for (float wind : {8.0f, 11.5f, 45.0f}) {
            SCOPED_TRACE(testing::Message() << "yield " << yield << " wind " << wind);
            const EffectsResult windy = effectsOf({yield, wind});
            EXPECT_EQ(windy.displayYield, calm.displayYield);
            EXPECT_EQ(windy.yieldUnitText, calm.yieldUnitText);
            for (const NamedFigure& f : kScalarFigures) EXPECT_EQ(windy.*f.field, calm.*f.field) << f.name;
            EXPECT_EQ(windy.promptDoseMiles, calm.promptDoseMiles);
            for (int i = 0; i < kContourCount; ++i) {
                const FalloutContour& a = windy.falloutContours[i];
                const FalloutContour& b = calm.falloutContours[i];
                // All three dimensions of a contour are multiplied by the same factor. The small
                // tolerance is needed because the stored figures and the product formed here are
                // rounded separately.
                EXPECT_NEAR(a.downwindMiles, b.downwindMiles * windy.windFactor, b.downwindMiles * 1e-6);
                EXPECT_NEAR(a.widthMiles, b.widthMiles * windy.windFactor, b.widthMiles * 1e-6);
                EXPECT_NEAR(a.gzWidthMiles, b.gzWidthMiles * windy.windFactor, b.gzWidthMiles * 1e-6);
            }
        }
    }
}

// A higher index means a lower dose, which reaches farther. The order is not a matter of course
// for all yields: the distances for high doses grow faster, so the gaps narrow as the yield rises.
// The closest neighbours, about 0.67 and 0.69 at 1 kt, are still apart at the largest accepted
// yield.
TEST(Effects, PromptDoseDistancesGrowStrictlyWithTheIndexForEveryAcceptedYield) {
    for (float yield : yieldSweep()) {
        const EffectsResult r = effectsOf({yield, 15.0f});
        for (int k = 1; k < kPromptDoseLevels; ++k)
            ASSERT_LT(r.promptDoseMiles[k - 1], r.promptDoseMiles[k]) << "yield " << yield << " level " << k;
    }
}

// Largest value each figure may take and still fit the picture that shows it:
// anything that rounds up to the next digit would widen the field.
TEST(Effects, EveryFigureOfEveryAcceptedInputFitsItsPicture) {
    // Each limit is the point where rounding adds a digit. 99999.995 shown with two decimals would
    // become 100000.00, one place too wide for five digits before the point.
    constexpr double kFiveDigitsTwoDecimals = 99999.995;  // "#####.##"
    constexpr double kThreeDigitsTwoDecimals = 999.995;   // "###.##"
    constexpr double kFourDigitsTwoDecimals = 9999.995;   // "####.##"
    constexpr double kFiveDigitsWhole = 99999.5;          // "#####." after rounding
    constexpr double kSixDigitsWhole = 999999.5;          // "######"
    // The cloud appears twice, in feet and in miles, because both are shown and each has its own
    // field width. The miles are formed here by dividing by 5280.
    const struct {
        const char* name;
        std::function<double(const EffectsResult&)> value;
        double limit;
    } pictures[] = {
        {"fireball", [](const EffectsResult& r) { return r.fireballRadiusFt; }, kFiveDigitsWhole},
        {"no local fallout", [](const EffectsResult& r) { return r.noLocalFalloutHeightFt; },
         kFiveDigitsWhole},
        {"1 psi", [](const EffectsResult& r) { return r.onePsiMiles; }, kFourDigitsTwoDecimals},
        {"burns", [](const EffectsResult& r) { return r.secondDegreeBurnMiles; }, kFourDigitsTwoDecimals},
        {"cloud top ft", [](const EffectsResult& r) { return r.cloudTopFt; }, kSixDigitsWhole},
        {"cloud bottom ft", [](const EffectsResult& r) { return r.cloudBottomFt; }, kSixDigitsWhole},
        {"cloud radius ft", [](const EffectsResult& r) { return r.cloudRadiusFt; }, kSixDigitsWhole},
        {"cloud top mi", [](const EffectsResult& r) { return r.cloudTopFt / 5280.0f; },
         kThreeDigitsTwoDecimals},
        {"cloud bottom mi", [](const EffectsResult& r) { return r.cloudBottomFt / 5280.0f; },
         kThreeDigitsTwoDecimals},
        {"cloud radius mi", [](const EffectsResult& r) { return r.cloudRadiusFt / 5280.0f; },
         kThreeDigitsTwoDecimals},
        {"blast wind", [](const EffectsResult& r) { return r.windAtOneMileMph; }, kSixDigitsWhole},
        {"casualties", [](const EffectsResult& r) { return r.casualtyRadiusMiles; }, kThreeDigitsTwoDecimals},
    };
    for (float yield : yieldSweep()) {
        // The two ends of the accepted windspeeds are enough, since the wind factor rises steadily
        // between them.
        for (float wind : {8.0f, 45.0f}) {
            const EffectsResult r = effectsOf({yield, wind});
            for (const auto& p : pictures) {
                const double v = p.value(r);
                // A value that is not a number fails both comparisons, so this catches it as well
                // as zero and negative values.
                ASSERT_TRUE(v > 0 && v < p.limit) << p.name << " " << v << " at " << yield << " kt";
            }
            for (const FalloutContour& c : r.falloutContours)
                for (float v : {c.downwindMiles, c.widthMiles, c.gzWidthMiles})
                    ASSERT_TRUE(v > 0 && v < kFiveDigitsTwoDecimals)
                        << v << " at " << yield << " kt, " << wind;
            for (float v : r.promptDoseMiles)
                ASSERT_TRUE(v > 0 && v < kThreeDigitsTwoDecimals) << v << " at " << yield << " kt";
        }
    }
    // The largest contour dimension, at the ends of both inputs.
    EXPECT_LT(effectsOf({199999.98f, 45.0f}).falloutContours[7].downwindMiles, 20000.0f);
    EXPECT_LT(effectsOf({199999.98f, 15.0f}).promptDoseMiles[11], 6.0f);
}

// All the laws have positive exponents, so a yield below 1 must shrink each figure but never bring
// it to zero. The reference is computed at the same windspeed, which keeps the wind factor out of
// the comparison.
TEST(Effects, YieldBelowOneKilotonGivesEveryFigureSmallerThanAtOne) {
    for (float wind : {8.0f, 15.0f, 45.0f}) {
        const EffectsResult one = effectsOf({1.0f, wind});
        for (float yield : {0.999f, 0.5f, 0.001f, 1e-6f}) {
            SCOPED_TRACE(testing::Message() << "yield " << yield << " wind " << wind);
            const EffectsResult small = effectsOf({yield, wind});
            EXPECT_LT(small.displayYield, one.displayYield);
            for (const NamedFigure& f : kScalarFigures) {
                EXPECT_GT(small.*f.field, 0.0f) << f.name;
                EXPECT_LT(small.*f.field, one.*f.field) << f.name;
            }
            for (int i = 0; i < kContourCount; ++i) {
                EXPECT_LT(small.falloutContours[i].downwindMiles, one.falloutContours[i].downwindMiles);
                EXPECT_LT(small.falloutContours[i].widthMiles, one.falloutContours[i].widthMiles);
                EXPECT_LT(small.falloutContours[i].gzWidthMiles, one.falloutContours[i].gzWidthMiles);
            }
            for (int k = 0; k < kPromptDoseLevels; ++k)
                EXPECT_LT(small.promptDoseMiles[k], one.promptDoseMiles[k]) << k;
        }
    }
}

// Very large yields bend the idealized pattern; the figures are passed on as
// the laws give them, not corrected.
TEST(Effects, LargeYieldsKeepTheLawsWhereThePatternBends) {
    // The third contour's GZ width has the smaller coefficient, 0.2 against 0.39, but the larger
    // exponent, 0.48 against 0.42. The two laws cross near 68000 kt, so 60000 and 75000 lie on
    // either side, and beyond the crossing the farther-reaching contour is the narrower one at
    // that point.
    const EffectsResult below = effectsOf({60000.0f, 15.0f});
    EXPECT_GT(below.falloutContours[3].gzWidthMiles, below.falloutContours[2].gzWidthMiles);
    const EffectsResult above = effectsOf({75000.0f, 15.0f});
    EXPECT_LT(above.falloutContours[3].gzWidthMiles, above.falloutContours[2].gzWidthMiles);

    // The first contour's width grows with the power 0.86 and its downwind distance only with
    // 0.45. They are equal near 130000 kt, and above that the contour is wider than it is long.
    const FalloutContour hot120 = effectsOf({120000.0f, 15.0f}).falloutContours[0];
    EXPECT_LT(hot120.widthMiles, hot120.downwindMiles);
    const FalloutContour hot140 = effectsOf({140000.0f, 15.0f}).falloutContours[0];
    EXPECT_GT(hot140.widthMiles, hot140.downwindMiles);
}

// The cube root is multiplied by 100, 22 and 400, and each product is rounded to the nearest foot
// on its own. The 20 kt case shows this: four times the rounded diameter of 271 would be 1084, but
// the containment depth comes from 1085.8 and is 1086.
TEST(CraterFigures, WholeFeetFromTheCubeRootOfTheYield) {
    struct Case {
        float yieldKt, diameter, depth, containment;
    };
    const Case cases[] = {
        {1.0f, 100, 22, 400}, {8.0f, 200, 44, 800},   {1000.0f, 1000, 220, 4000},
        {0.001f, 10, 2, 40},  {20.0f, 271, 60, 1086},  // 2.7144 -> 271.4, 59.7, 1085.8
    };
    for (const Case& c : cases) {
        const CraterFigures f = craterFigures(c.yieldKt);
        EXPECT_EQ(f.diameterFt, c.diameter) << c.yieldKt;
        EXPECT_EQ(f.depthFt, c.depth) << c.yieldKt;
        EXPECT_EQ(f.containmentDepthFt, c.containment) << c.yieldKt;
    }
}

}  // namespace
}  // namespace kestravo
