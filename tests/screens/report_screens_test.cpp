// The report screens' columns, figures and frame across the accepted range
// of yields and windspeeds.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "console/Cp437.h"
#include "support/FakePort.h"
#include "support/ScreenText.h"
#include "model/Effects.h"
#include "model/Scenario.h"
#include "screens/DiscussionScreens.h"
#include "screens/FalloutScreen.h"
#include "screens/OtherParametersScreen.h"
#include "screens/PromptDoseScreen.h"

namespace kestravo {
namespace {

using testing::cols;

// The text that stands on a row from column `from` on, as long as `expected`.
std::string textAt(const Screen& screen, int row, int from, std::string_view expected) {
    // The length is counted after conversion to code page 437, where a box character takes one
    // byte, so it equals the number of screen columns. Measuring the UTF-8 string would overshoot:
    // " 145  ft║" is 9 columns but 11 bytes.
    return cols(screen, row, from, from + int(cp437::fromUtf8(expected).size()) - 1);
}

// Compares the raw row bytes with kCols spaces, so a cell holding another byte fails even if it
// would look empty.
bool rowBlank(const Screen& screen, int row) { return screen.rowBytes(row) == std::string(kCols, ' '); }

// Runs one screen on a fresh console with one key typed, and keeps the
// finished screen and how often the window scrolled while it was drawn.
struct Shown {
    // Held by value, because the console that show() draws on is local and is gone once show()
    // returns.
    Screen screen;
    std::uint64_t scrolls = 0;
    std::size_t keysLeft = 0;
};

// A template so that each helper can pass its own lambda. The lambdas capture locals by reference,
// which is sound because draw runs to its end before show() returns.
template <typename Draw>
Shown show(Draw draw) {
    FakePort port;
    // Exactly one key: a screen that takes none leaves keysLeft at 1, and one that waits twice
    // runs out of keys.
    port.type("x");
    Console console(port);
    // The count is taken after the console is built and subtracted below, so scrolling before the
    // drawing does not count as the screen's own.
    const std::uint64_t before = console.screen().scrollCount();
    draw(console);
    return {console.screen(), console.screen().scrollCount() - before, port.keysLeft()};
}

// The screen function receives the computed result but not the scenario, so the windspeed could
// reach this screen only through effectsOf().
Shown promptDose(const Scenario& s) {
    const EffectsResult r = effectsOf(s);
    return show([&](Console& c) { showPromptDoseScreen(c, r); });
}
// Here the drawing function gets the scenario as well as the result; the title row shows its yield
// and windspeed beside the computed contours.
Shown fallout(const Scenario& s) {
    const EffectsResult r = effectsOf(s);
    return show([&](Console& c) { showFalloutScreen(c, s, r); });
}
Shown otherParameters(const Scenario& s) {
    const EffectsResult r = effectsOf(s);
    return show([&](Console& c) { showOtherParametersScreen(c, s, r); });
}

// Yields from a thousandth of a kiloton to just below the accepted limit,
// about forty to a decade, and the windspeeds that change the wind factor's
// slope and its ends.
std::vector<Scenario> acceptedRange() {
    std::vector<Scenario> scenarios;
    const float winds[] = {8.0f, 12.5f, 15.0f, 15.5f, 45.0f};
    // Each step multiplies the yield by 10^0.025, about 1.06. Step 0 gives 0.001 kt, step 120
    // gives 1 kt and step 330 gives 10^5.25, about 177,828 kt.
    for (int i = 0; i <= 330; ++i) {
        const float yield = float(std::pow(10.0, -3.0 + i * 0.025));
        for (float wind : winds) scenarios.push_back({yield, wind});
    }
    // The steps above stop short of the limit, so the top yield is added by hand. That makes 332
    // yields at 5 windspeeds, 1660 scenarios.
    for (float wind : winds) scenarios.push_back({199999.0f, wind});
    return scenarios;
}

// --- prompt dose screen ------------------------------------------------------

constexpr int kDoseRows[] = {7, 8, 9, 13, 14, 15, 16, 17, 18, 19, 20, 21};

TEST(PromptDoseScreen, OneKilotonFiguresEndInColumn76) {
    // One entry for each row in kDoseRows, from the highest dose at the top to the lowest. Both
    // arrays are indexed up to kPromptDoseLevels, so a change to that constant needs a matching
    // change in both.
    const char* expected[] = {"  0.16", "  0.22", "  0.34", "  0.46", "  0.51", "  0.54",
                              "  0.58", "  0.67", "  0.69", "  0.93", "  1.16", "  1.87"};
    const Shown shown = promptDose({1.0f, 15.0f});
    for (int k = 0; k < kPromptDoseLevels; ++k) {
        const int row = kDoseRows[k];
        EXPECT_EQ(cols(shown.screen, row, 71, 76), expected[k]) << "row " << row;
        EXPECT_EQ(cols(shown.screen, row, 70, 70), "│") << "row " << row;
        // Two blanks, the right border in column 79 and a blank last column. A figure that grew
        // past column 76 would show up here.
        EXPECT_EQ(cols(shown.screen, row, 77, 80), "  ║ ") << "row " << row;
    }
}

TEST(PromptDoseScreen, DeathLineBoxSeparatesTheThreeHighestDoses) {
    const Shown shown = promptDose({20.0f, 15.0f});
    const Screen& s = shown.screen;
    // The box takes rows 10 to 12, which is why kDoseRows jumps from 9 to 13. Its sides stand in
    // columns 15 and 69, just inside the table's column lines at 14 and 70.
    EXPECT_EQ(cols(s, 10, 1, 15), " ║           │╔");
    EXPECT_EQ(cols(s, 10, 69, 79), "╗│        ║");
    EXPECT_EQ(cols(s, 11, 1, 16), " ║───────────┤│D");
    // The 53 characters fill columns 16 to 68 exactly, from one side of the box to the other; the
    // check before this one overlaps it at the "D".
    EXPECT_EQ(cols(s, 11, 16, 68), "DEATH IS INEVITABLE OUTCOME AT DOSES ABOVE THIS POINT");
    EXPECT_EQ(cols(s, 11, 69, 80), "│├────────╢ ");
    EXPECT_EQ(cols(s, 12, 14, 15), "│╚");
    EXPECT_EQ(cols(s, 12, 69, 79), "╝│        ║");
    // The box must fall between the 3000 and 1000 RAD rows, so the doses on both sides of it are
    // checked too.
    EXPECT_EQ(cols(s, 9, 4, 12), " 3000 RAD");
    EXPECT_EQ(cols(s, 13, 4, 12), " 1000 RAD");
}

TEST(PromptDoseScreen, SameForAnyWindspeed) {
    for (float yield : {0.5f, 20.0f, 1234.0f, 150000.0f}) {
        const Shown reference = promptDose({yield, 15.0f});
        for (float wind : {8.0f, 30.0f, 45.0f}) {
            const Shown other = promptDose({yield, wind});
            // Whole rows are compared, so a windspeed that leaked into a caption or the frame
            // would be caught as well as one that changed a figure.
            for (int row = 1; row <= kRows; ++row)
                EXPECT_EQ(other.screen.rowText(row), reference.screen.rowText(row))
                    << yield << " kt at " << wind << " mph, row " << row;
        }
    }
}

// Every figure through "###.##" without the overflow mark, the frame intact,
// rows 1 and 25 blank, nothing scrolled, one key taken.
TEST(PromptDoseScreen, FitsItsFrameOverTheAcceptedRange) {
    // regex_match must cover the whole six-column field: "  0.16" passes, while a field with an
    // overflow mark or a missing decimal fails. The largest figure that fits is 999.99.
    const std::regex figure(R"( *\d+\.\d\d)");
    for (const Scenario& s : acceptedRange()) {
        // Exact float comparison works here because acceptedRange() stores the same literal 15.0f
        // without arithmetic. One scenario for each of the 332 yields remains.
        if (s.windMph != 15.0f) continue;  // the screen ignores the windspeed
        const Shown shown = promptDose(s);
        SCOPED_TRACE(std::to_string(s.yieldKt) + " kt");
        EXPECT_EQ(shown.scrolls, 0u);
        EXPECT_EQ(shown.keysLeft, 0u);
        EXPECT_TRUE(rowBlank(shown.screen, 1));
        EXPECT_TRUE(rowBlank(shown.screen, 25));
        for (int row : kDoseRows) {
            const std::string field = cols(shown.screen, row, 71, 76);
            EXPECT_TRUE(std::regex_match(field, figure)) << "row " << row << ": '" << field << "'";
            EXPECT_EQ(cols(shown.screen, row, 77, 80), "  ║ ") << "row " << row;
        }
    }
}

// --- early fallout screen ----------------------------------------------------

constexpr int kFigureEnds[] = {37, 50, 63};  // last decimal of each of a row's figures

TEST(FalloutScreen, OneKilotonFiguresEqualTheirCoefficients) {
    struct Expected {
        int row;
        const char* figures[3];
    };
    // At 1 kt a power of the yield is 1, and at 15 mph the wind factor leaves the lengths
    // unchanged, so the bare coefficients appear. The first, a middle and the last contour row are
    // sampled.
    const Expected rows[] = {
        {8, {"    0.95", "    0.01", "    0.03"}},   // 3000 R/HR
        {11, {"    8.90", "    0.38", "    0.39"}},  // 100 R/HR
        {15, {"   40.00", "    3.30", "    1.50"}},  // 1 R/HR
    };
    const Shown shown = fallout({1.0f, 15.0f});
    for (const Expected& e : rows) {
        // Each figure is eight columns wide and ends at its kFigureEnds entry, so the fields are
        // columns 30 to 37, 43 to 50 and 56 to 63.
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(cols(shown.screen, e.row, kFigureEnds[f] - 7, kFigureEnds[f]), e.figures[f])
                << "row " << e.row << ", figure " << f;
        EXPECT_EQ(cols(shown.screen, e.row, 64, 80), std::string(15, ' ') + "║ ") << "row " << e.row;
    }
}

TEST(FalloutScreen, WindFactorScalesEveryDimension) {
    // At 45 mph the factor is 2: the 1000 kt contours of the 3000 and 1 R/HR rates.
    const Shown shown = fallout({1000.0f, 45.0f});
    // The adjacent literals join into one 34-column string: three eight-column figures with five
    // blanks between them. Halving the 1790.98 of the 1 R/HR row takes out the wind factor and
    // leaves 895.49, against 40.00 at 1 kt.
    EXPECT_EQ(cols(shown.screen, 8, 30, 63),
              "   42.54"
              "     "
              "    5.78"
              "     "
              "    2.86");
    EXPECT_EQ(cols(shown.screen, 15, 30, 63),
              " 1790.98"
              "     "
              "  181.78"
              "     "
              "   50.95");
}

// The variable part of the title runs from column 30; the tail always starts
// in column 60 and covers whatever reaches that far.
TEST(FalloutScreen, TitleRowTailOverwritesALongVariablePart) {
    struct Title {
        float yieldKt, windMph;
        const char* columns30to59;
    };
    // Yields of 1000 kt and up are shown here in megatons, so 1234 becomes 1.234. With that longer
    // number the "1" of the windspeed 15 lands in column 59 and its "5" is covered by the tail;
    // with 12.345 the whole windspeed is covered.
    const Title titles[] = {
        {20, 15, " 20  KILOTONS WITH WS OF  15  "},   {1000, 15, " 1  MEGATONS WITH WS OF  15   "},
        {1234, 15, " 1.234  MEGATONS WITH WS OF  1"}, {12345, 15, " 12.345  MEGATONS WITH WS OF  "},
        {0.5, 45, " .5  KILOTONS WITH WS OF  45  "},
    };
    for (const Title& t : titles) {
        const Shown shown = fallout({t.yieldKt, t.windMph});
        SCOPED_TRACE(std::to_string(t.yieldKt) + " kt");
        // The three checks cover columns 1 to 29, 30 to 59 and 60 to 80, so together they pin the
        // complete row.
        EXPECT_EQ(cols(shown.screen, 2, 1, 29), "╔═════════╣EARLY FALLOUT FROM");
        EXPECT_EQ(cols(shown.screen, 2, 30, 59), t.columns30to59);
        EXPECT_EQ(cols(shown.screen, 2, 60, 80), " MPH╠══════════════╗ ");
    }
}

// The one scroll is the notes box's bottom line on row 24; the drawing then
// holds rows 1 to 23, the prompt stands alone on row 24, row 25 is blank,
// and the frame survives every figure.
TEST(FalloutScreen, ScrollsOnceAndFitsItsFrameOverTheAcceptedRange) {
    // Unlike the prompt dose pattern, this one also demands the five blanks after the figure, so a
    // value that spills to the right fails even when its digits are well formed.
    const std::regex figure(R"( *\d+\.\d\d {5})");
    // All five windspeeds are kept here, since the wind scales the figures: the widest ones come
    // from the top yield at 45 mph.
    for (const Scenario& s : acceptedRange()) {
        const Shown shown = fallout(s);
        SCOPED_TRACE(std::to_string(s.yieldKt) + " kt at " + std::to_string(s.windMph) + " mph");
        EXPECT_EQ(shown.scrolls, 1u);
        EXPECT_EQ(shown.keysLeft, 0u);
        EXPECT_EQ(cols(shown.screen, 1, 11, 11), "╔");
        EXPECT_EQ(cols(shown.screen, 2, 60, 79), " MPH╠══════════════╗");
        // The scroll lifts the bottom line from row 24, where it was drawn, to row 23. That frees
        // row 24 for the prompt.
        EXPECT_EQ(cols(shown.screen, 23, 1, 1), "╚");
        EXPECT_EQ(shown.screen.rowText(24),
                  std::string(23, ' ') + "HIT ANY KEY TO CONTINUE" + std::string(34, ' '));
        EXPECT_TRUE(rowBlank(shown.screen, 25));
        for (int row = 8; row <= 15; ++row) {
            // The overflow mark is sought in the whole row, because it could stand outside the
            // columns matched below.
            EXPECT_EQ(shown.screen.rowText(row).find('%'), std::string::npos) << "row " << row;
            for (int end : kFigureEnds) {
                const std::string field = cols(shown.screen, row, end - 7, end + 5);
                EXPECT_TRUE(std::regex_match(field, figure)) << "row " << row << ": '" << field << "'";
            }
            // Continues where the last field's pattern ends, at column 68, and so closes the check
            // of the row up to column 80.
            EXPECT_EQ(cols(shown.screen, row, 69, 80), std::string(10, ' ') + "║ ") << "row " << row;
        }
    }
}

// --- other parameters screen -------------------------------------------------

// At 1 kiloton every stored figure is its law's coefficient.
TEST(OtherParametersScreen, OneKilotonFiguresStandInTheirColumns) {
    struct Field {
        int row, from, to;
        const char* text;
    };
    // The feet and miles on rows 12 to 14 are the same length in two units: 14379 / 5280 is 2.72.
    // Some numbers are padded to a fixed width, others stand between single blanks, so the text
    // after them moves with their digits.
    const Field fields[] = {
        {5, 19, 29, "  150. feet"},
        {6, 55, 65, "  180. feet"},
        {7, 67, 75, " 90  feet"},
        {8, 71, 79, " 145  ft║"},
        {10, 62, 75, "   1.40 miles "},
        {11, 51, 63, "   0.59 miles"},
        {12, 37, 63, " 14379 feet or   2.72 miles"},
        {13, 33, 59, "  8226 feet or   1.56 miles"},
        {14, 37, 63, "  5122 feet or   0.97 miles"},
        {15, 40, 60, "    48 miles per hour"},
        {16, 48, 64, " 100  feet across"},
        {17, 48, 61, " 22  feet deep"},
        {19, 37, 42, " 400  "},
        {20, 20, 30, "  0.81 mile"},
    };
    const Shown shown = otherParameters({1.0f, 15.0f});
    for (const Field& f : fields)
        EXPECT_EQ(cols(shown.screen, f.row, f.from, f.to), f.text) << "row " << f.row;
}

TEST(OtherParametersScreen, CraterFiguresFollowTheCubeRootOfTheYield) {
    struct Crater {
        float yieldKt;
        const char* across;
        const char* deep;
        const char* vent;
    };
    // The cube roots are 1, 2, 10 and 0.1, which scale the 1 kt figures of 100, 22 and 400 feet.
    // At 0.001 kt the depth is about 2.2 feet and shows as 2.
    const Crater craters[] = {
        {1, " 100 ", " 22 ", " 400 "},
        {8, " 200 ", " 44 ", " 800 "},
        {1000, " 1000 ", " 220 ", " 4000 "},
        {0.001f, " 10 ", " 2 ", " 40 "},
    };
    for (const Crater& c : craters) {
        const Shown shown = otherParameters({c.yieldKt, 15.0f});
        SCOPED_TRACE(std::to_string(c.yieldKt) + " kt");
        // The number brings its own trailing blank, so two blanks stand before the unit. Its width
        // varies with the digits, hence textAt() rather than fixed end columns.
        const std::string across = std::string(c.across) + " feet across";
        const std::string deep = std::string(c.deep) + " feet deep";
        const std::string vent = std::string(c.vent) + " FEET DEEP";
        EXPECT_EQ(textAt(shown.screen, 16, 48, across), across);
        EXPECT_EQ(textAt(shown.screen, 17, 48, deep), deep);
        EXPECT_EQ(textAt(shown.screen, 19, 37, vent), vent);
    }
}

// Whole-number rounding: floor(x + 0.5) of the stored field, halves going up.
TEST(OtherParametersScreen, FireballFiguresRoundHalvesUp) {
    const Scenario scenario{1.0f, 15.0f};
    // The fields are overwritten after the calculation, so the test exercises the screen's
    // rounding alone and can use values that no handy yield would produce.
    EffectsResult result = effectsOf(scenario);
    // A half that tells the rules apart: floor(150.5 + 0.5) is 151, while rounding halves to even
    // would give 150. The 89.5 below gives 90 either way.
    result.fireballRadiusFt = 150.5f;
    result.noLocalFalloutHeightFt = 180.49f;
    result.breakawayRadiusAirFt = 89.5f;
    // Just under a half: adding 0.5 gives 144.9999, whose floor is 144.
    result.breakawayRadiusSurfaceFt = 144.4999f;
    const Shown shown = show([&](Console& c) { showOtherParametersScreen(c, scenario, result); });
    EXPECT_EQ(cols(shown.screen, 5, 19, 24), "  151.");
    EXPECT_EQ(cols(shown.screen, 6, 55, 60), "  180.");
    EXPECT_EQ(cols(shown.screen, 7, 67, 70), " 90 ");
    EXPECT_EQ(cols(shown.screen, 8, 71, 75), " 144 ");
}

// From about 327.5 kt the surface breakaway radius has four digits and the
// row's " ft" reaches column 79, where the right border takes the "t".
TEST(OtherParametersScreen, LongSurfaceBreakawayRadiusLosesItsFinalT) {
    struct Case {
        float yieldKt;
        const char* end;
    };
    // The radius grows with the cube root of the yield from 145 feet at 1 kt. At 327 kt that is
    // about 998.97, shown as 999; at 328 kt it is about 999.98, which rounds to 1000 and takes the
    // fourth digit.
    const Case cases[] = {
        {327.0f, " 999  ft║"},
        {328.0f, " 1000  f║"},
        {1000.0f, " 1450  f║"},
        {199999.0f, " 8480  f║"},
    };
    for (const Case& c : cases) {
        const Shown shown = otherParameters({c.yieldKt, 15.0f});
        EXPECT_EQ(textAt(shown.screen, 8, 71, c.end), c.end) << c.yieldKt << " kt";
        // The border must stay in column 79 and not be pushed along by the longer number.
        EXPECT_EQ(cols(shown.screen, 8, 80, 80), " ") << c.yieldKt << " kt";
    }
}

// This screen is handed the scenario itself, so the windspeed could enter directly as well as
// through the result; comparing whole rows covers both ways.
TEST(OtherParametersScreen, SameForAnyWindspeed) {
    for (float yield : {0.5f, 20.0f, 12345.0f}) {
        const Shown reference = otherParameters({yield, 15.0f});
        for (float wind : {8.0f, 45.0f}) {
            const Shown other = otherParameters({yield, wind});
            for (int row = 1; row <= kRows; ++row)
                EXPECT_EQ(other.screen.rowText(row), reference.screen.rowText(row))
                    << yield << " kt at " << wind << " mph, row " << row;
        }
    }
}

TEST(OtherParametersScreen, FitsItsFrameOverTheAcceptedRange) {
    for (const Scenario& s : acceptedRange()) {
        if (s.windMph != 15.0f) continue;
        const Shown shown = otherParameters(s);
        SCOPED_TRACE(std::to_string(s.yieldKt) + " kt");
        EXPECT_EQ(shown.scrolls, 0u);
        EXPECT_EQ(shown.keysLeft, 0u);
        for (int row : {1, 2, 22, 23, 25}) EXPECT_TRUE(rowBlank(shown.screen, row)) << "row " << row;
        EXPECT_EQ(cols(shown.screen, 3, 1, 1), "╔");
        EXPECT_EQ(cols(shown.screen, 21, 1, 1), "╚");
        // Row 8 is the tight one, as its text runs right up to the border; the check of column 79
        // shows that the frame wins there at every yield.
        for (int row = 5; row <= 20; ++row) {
            const std::string text = shown.screen.rowText(row);
            EXPECT_EQ(text.find('%'), std::string::npos) << "row " << row << ": " << text;
            EXPECT_EQ(cols(shown.screen, row, 1, 1), "║") << "row " << row;
            EXPECT_EQ(cols(shown.screen, row, 79, 80), "║ ") << "row " << row;
        }
    }
}

}  // namespace
}  // namespace kestravo
