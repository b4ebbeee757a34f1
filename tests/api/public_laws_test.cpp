/*
 * Compares the public effects call with the model's own results and pins the text of its refusals.
 * Widening a float to double is exact, so the figures can be tested for plain equality. Wind has
 * one special value: 0 stands for the default of 15 mph and is not refused as too low.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kestravo/kestravo.h"
#include "model/Effects.h"

namespace kestravo {
namespace {

TEST(PublicLaws, FiguresAreTheModelsWidened) {
    const api::Effects e = api::effects(20, 15);
    const EffectsResult r = effectsOf({20.0f, 15.0f});
    EXPECT_EQ(e.yieldKt, 20.0);
    EXPECT_EQ(e.windMph, 15.0);
    for (int i = 0; i < kContourCount; ++i) {
        EXPECT_EQ(e.contours[i].rateRPerHr, kContourRates[i]);
        EXPECT_EQ(e.contours[i].downwindMiles, double(r.falloutContours[i].downwindMiles));
        EXPECT_EQ(e.contours[i].widthMiles, double(r.falloutContours[i].widthMiles));
        EXPECT_EQ(e.contours[i].gzWidthMiles, double(r.falloutContours[i].gzWidthMiles));
    }
    for (int i = 0; i < kPromptDoseLevels; ++i) {
        EXPECT_EQ(e.promptDoses[i].rad, kPromptDoseRad[i]);
        EXPECT_EQ(e.promptDoses[i].miles, double(r.promptDoseMiles[i]));
    }
    EXPECT_EQ(e.onePsiMiles, double(r.onePsiMiles));
    EXPECT_EQ(e.cloudRadiusFt, double(r.cloudRadiusFt));
    EXPECT_EQ(e.craterDiameterFt, double(craterFigures(20.0f).diameterFt));
}

TEST(PublicLaws, ZeroWindIsTheDefault) {
    EXPECT_EQ(api::effects(20, 0).windMph, 15.0);
    EXPECT_EQ(api::effects(20, 0).contours[7].downwindMiles, api::effects(20).contours[7].downwindMiles);
}

TEST(PublicLaws, RefusalsNameTheValueAndTheProblem) {
    // Each message is fixed word for word: the field, the offending value in quotes, the problem,
    // then the accepted range. The yield limit itself, 200000, is already refused, while for the
    // wind 45.5 and 7.9 lie just outside 8 to 45.
    const struct {
        double yieldKt, windMph;
        const char* message;
    } cases[] = {
        {0, 15, "yield_kt '0': not above 0; the yield must be above 0 and below 200000 kilotons"},
        {-3, 15, "yield_kt '-3': not above 0; the yield must be above 0 and below 200000 kilotons"},
        {200000, 15, "yield_kt '200000': too large; the yield must be above 0 and below 200000 kilotons"},
        {std::nan(""), 15,
         "yield_kt 'nan': not a number; the yield must be above 0 and below 200000 kilotons"},
        {20, 45.5,
         "windspeed_mph '45.5': too high; the windspeed must be 8 to 45 mph, or 0 for the default 15"},
        {20, 7.9, "windspeed_mph '7.9': too low; the windspeed must be 8 to 45 mph, or 0 for the default 15"},
    };
    for (const auto& c : cases) {
        try {
            api::effects(c.yieldKt, c.windMph);
            // Not FAIL, which would return from the test and leave the remaining cases unchecked.
            ADD_FAILURE() << c.message << ": not refused";
        } catch (const api::Error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(PublicLaws, VersionIsTheHeaders) {
    EXPECT_STREQ(api::version(), KESTRAVO_VERSION_STRING);
    // The string must be the three numbers joined by dots, so changing one macro alone fails here.
    EXPECT_EQ(std::to_string(KESTRAVO_VERSION_MAJOR) + "." + std::to_string(KESTRAVO_VERSION_MINOR) + "." +
                  std::to_string(KESTRAVO_VERSION_PATCH),
              KESTRAVO_VERSION_STRING);
}

}  // namespace
}  // namespace kestravo
