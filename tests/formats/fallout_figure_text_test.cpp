// The fallout texts' figures: three significant digits, whole numbers once
// three digits round to 1000, an exponent only below 0.001.
#include <gtest/gtest.h>

#include <string>

#include "formats/FalloutPage.h"

namespace kestravo {
namespace {

TEST(FalloutFigureText, ThreeDigitsWholeNumbersFromOneThousandAndNoExponentAbove) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},         {1306.4, "1306"},  {999.4, "999"},        {999.5, "1000"},
        {999.96, "1000"}, {-999.7, "-1000"}, {9286.2, "9286"},      {0.5073182, "0.507"},
        {66.24, "66.2"},  {0.001, "0.001"},  {0.00042, "4.20e-04"}, {99.96, "100"},
    };
    for (const auto& c : cases) EXPECT_EQ(falloutFigureText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace kestravo
