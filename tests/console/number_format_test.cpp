#include "console/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestravo {
namespace {

struct FreeCase {
    float value;
    const char* text;
};

void expectFree(const std::vector<FreeCase>& cases) {
    for (const FreeCase& c : cases) {
        EXPECT_EQ(formatFree(c.value), c.text) << "value " << c.value;
    }
}

TEST(FreeFormat, WorkedExamples) {
    expectFree({
        {20.0f, " 20 "},
        {1.5f, " 1.5 "},
        {0.5f, " .5 "},
        {-3.0f, "-3 "},
        {1234567.0f, " 1234567 "},
        {12345678.0f, " 1.234568E+07 "},
        {10000000.0f, " 1E+07 "},
        {0.0001f, " .0001 "},  // stored as 9.99999997e-5: rounding up makes the new digit
        {0.00000001f, " 1E-08 "},
        {0.0f, " 0 "},
    });
}

TEST(FreeFormat, DigitsComeFromTheStoredValue) {
    expectFree({
        {0.1f, " .1 "},                    // 0.100000001490...
        {0.3f, " .3 "},                    // 0.300000011920...
        {12.345f, " 12.345 "},             // 12.3450002670...
        {-12.3f, "-12.3 "},                // -12.3000001907...
        {123456.7f, " 123456.7 "},         // 123456.703125
        {1.9999999f, " 2 "},               // 1.99999988079...: the 8th digit carries to a new digit
        {0.99999996f, " .9999999 "},       // 0.99999994039...: the 8th digit is 4
        {1e-5f, " .00001 "},               // 9.9999997e-6 rounds up
        {1e-20f, " 1E-20 "},               // 9.99999968e-21 rounds up
        {123456789.0f, " 1.234568E+08 "},  // stored as 123456792
        {99999995.0f, " 9.999999E+07 "},   // stored as 99999992
    });
}

TEST(FreeFormat, HalvesRoundAwayFromZero) {
    expectFree({
        {1234567.5f, " 1234568 "},
        {-1234567.5f, "-1234568 "},
        {4194303.5f, " 4194304 "},
        {0.125f, " .125 "},  // exact, no rounding needed
    });
}

TEST(FreeFormat, ExponentFormBoundaries) {
    expectFree({
        {9999999.0f, " 9999999 "},  // n + e = 7: plain
        {1000000.0f, " 1000000 "},  // n + e = 7 with trailing zeros
        {1e8f, " 1E+08 "},          // e = 8
        {1e10f, " 1E+10 "},
        {1e30f, " 1E+30 "},          // 1.000000015e30
        {0.1234567f, " .1234567 "},  // e = -7: still plain
        {1e-7f, " .0000001 "},       // e = -7, n + e = -6
        {1.5e-7f, " 1.5E-07 "},      // e = -8
        {2.5e-8f, " 2.5E-08 "},
        {1.234567e-7f, " 1.234567E-07 "},
        {1.2345678e-7f, " 1.234568E-07 "},
        {-1e-8f, "-1E-08 "},
    });
}

TEST(FreeFormat, LimitsOfSinglePrecision) {
    const float max = std::numeric_limits<float>::max();
    const float minNormal = std::numeric_limits<float>::min();
    const float minDenormal = std::numeric_limits<float>::denorm_min();
    expectFree({
        {max, " 3.402823E+38 "},
        {-max, "-3.402823E+38 "},
        {minNormal, " 1.175494E-38 "},
        {minDenormal, " 1.401298E-45 "},
        {-minDenormal, "-1.401298E-45 "},
        {-0.0f, " 0 "},  // negative zero is zero: no "-"
    });
}

TEST(FreeFormat, NonFiniteValuesAreShownNotGarbled) {
    expectFree({
        {std::numeric_limits<float>::infinity(), " INF "},
        {-std::numeric_limits<float>::infinity(), "-INF "},
        {std::numeric_limits<float>::quiet_NaN(), " NAN "},
    });
}

struct PictureCase {
    const char* picture;
    float value;
    const char* text;
};

void expectPictures(const std::vector<PictureCase>& cases) {
    for (const PictureCase& c : cases) {
        const float values[] = {c.value};
        const std::optional<std::string> text = formatUsing(c.picture, values);
        ASSERT_TRUE(text.has_value()) << "picture \"" << c.picture << "\"";
        EXPECT_EQ(*text, c.text) << "picture \"" << c.picture << "\" value " << c.value;
    }
}

TEST(PictureFormat, WorkedExamples) {
    expectPictures({
        {"###.##", 12.345f, " 12.35"},
        {"###.##", 0.5f, "  0.50"},
        {"###.##", 0.0f, "  0.00"},
        {"###.##", -12.3f, "-12.30"},
        {"###.##", -0.001f, " -0.00"},
        {"###.##", 99.995f, "100.00"},  // stored just above: 99.9950027...
        {"###.##", 1234.5f, "%1234.50"},
        {"###.##", -123.4f, "%-123.40"},
        {"###.##", 12345678.0f, "% 12.35E+06"},
        {"#####.", 1234.6f, " 1235."},
        {"######", 123.5f, "   124"},
        {"###.##", 2.675f, "  2.67"},  // stored just below: 2.67499995...
        {"###.##", 0.005f, "  0.00"},  // stored just below: 0.00499999988...
    });
}

TEST(PictureFormat, IntegerPlacesAndTheLeadingZero) {
    expectPictures({
        {"###.##", 999.995f, "999.99"},  // stored as 999.994995...
        {"####.##", 2.675f, "   2.67"},
        {"####.##", -1234.0f, "%-1234.00"},
        {"#####.", 0.4f, "    0."},
        {"#####.", 99999.5f, "%100000."},
        {"######", 0.4f, "     0"},
        {"######", -0.4f, "    -0"},  // rounds to zero and keeps its "-"
        {"######", 2.5f, "     3"},
        {"######", -2.5f, "    -3"},
        {"##.##", 0.125f, " 0.13"},
        {"##.##", -0.125f, "-0.13"},
        {"#.##", 0.004f, "0.00"},
        {"#.##", 0.99999996f, "1.00"},
        {"#.##", -0.5f, "-.50"},  // no room left for the 0 before the point
        {".##", 0.5f, ".50"},
        {".##", 0.995f, "%1.00"},  // 0.99500000477 rounds up
        {".##", -0.5f, "%-.50"},
    });
}

TEST(PictureFormat, TooWideForTheField) {
    expectPictures({
        {"###.##", 9999999.0f, "%9999999.00"},   // need exceeds I by 4
        {"###.##", -999999.0f, "%-999999.00"},   // need exceeds I by 4, sign included
        {"###.##", -1234567.0f, "%-12.35E+05"},  // by 5: exponent form with the sign place
        {"###.##", 1e8f, "% 10.00E+07"},
        {"###.##", 99996000.0f, "% 10.00E+07"},  // 9999|6 carries to a new digit
        {"###.##", std::numeric_limits<float>::max(), "% 34.03E+37"},
        {"#.##", 123456.0f, "% 1.23E+05"},  // one integer place: one digit before the point
        {"#####.", 1e12f, "% 1000.E+09"},   // stored as 999999995904
        {"######", 1e12f, "% 10000E+08"},
        {"######", 1e20f, "% 10000E+16"},
        // Digits past the 16th significant one of the stored value are zeros.
        {"#################.##", 1e20f, "%100000002004087700000.00"},
    });
}

TEST(PictureFormat, TinyValuesAndSignedZero) {
    const float minDenormal = std::numeric_limits<float>::denorm_min();
    expectPictures({
        {"###.##", minDenormal, "  0.00"},
        {"###.##", -minDenormal, " -0.00"},
        {"###.##", -0.0f, "  0.00"},  // negative zero is zero, not a negative value
        {"###.##", 0.0049999f, "  0.00"},
        {"###.##", 0.0125f, "  0.01"},  // 0.0125000001862... but rounding sees only 0.01|25
    });
}

TEST(PictureFormat, DecimalsBeyondSevenDigitsShowTheExpansion) {
    // 0.1 is stored as 0.100000001490116119...; 16 significant digits, then zeros.
    expectPictures({
        {"#.######################", 0.1f, "0.1000000014901161000000"},
        {"#.#########", 2.675f, "2.674999952"},
    });
}

TEST(PictureFormat, LiteralsAroundTheFieldAreWrittenAsTheyStand) {
    expectPictures({
        {"x=###.## m", 12.345f, "x= 12.35 m"},
        {"a.b##", 7.0f, "a.b 7"},    // "." not followed by "#" is a literal
        {"(.##)", 0.25f, "(.25)"},   // a field may start at its point
        {"##.##.", 1.0f, " 1.00."},  // a second point after the field is literal
        {"## ##", 5.0f, " 5 ##"},    // one field per picture; the rest is literal
        {"╔###║", 42.0f, "╔ 42║"},   // non-ASCII literals pass through untouched
    });
}

TEST(PictureFormat, EachValueRestartsAtThePicturesFirstCharacter) {
    const float values[] = {1.0f, -22.5f, 12345.678f};
    const std::optional<std::string> text = formatUsing("#####.##     ", values);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text,
              "    1.00     "
              "  -22.50     "
              "12345.68     ");
    EXPECT_EQ(text->size(), 39u);

    const float two[] = {1.0f, 2.0f};
    EXPECT_EQ(formatUsing("<#>", two), "<1><2>");
}

TEST(PictureFormat, BadPicturesAreRefused) {
    const float one[] = {1.0f};
    const std::string longest = "#." + std::string(22, '#');  // 24 characters
    const std::string tooLong = "#." + std::string(23, '#');  // 25 characters
    EXPECT_TRUE(formatUsing(longest, one).has_value());
    for (const std::string& picture : {std::string(), std::string("abc"), std::string("a.b"),
                                       std::string("."), tooLong, std::string(25, '#')}) {
        EXPECT_FALSE(formatUsing(picture, one).has_value()) << "picture \"" << picture << "\"";
    }
    // A bad picture is refused even when there is nothing to print through it.
    EXPECT_FALSE(formatUsing("abc", std::span<const float>()).has_value());
    EXPECT_EQ(formatUsing("x##", std::span<const float>()), "");
}

TEST(PictureFormat, NonFiniteValuesAreMarkedTooWide) {
    const float values[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    EXPECT_EQ(formatUsing("###.##|", values), "% INF|%-INF|");
}

}  // namespace
}  // namespace kestravo
