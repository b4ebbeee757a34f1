// The computing step: the "COMPUTING" notice, the figures of the effects
// model, and the fatal error report for a scenario the model cannot treat.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "console/Console.h"
#include "console/ExitStatus.h"
#include "interactive/ComputeEffects.h"
#include "support/EffectsFigures.h"
#include "support/FakePort.h"

namespace kestravo {
namespace {

// A line is printed first so that the blank row 1 proves the screen was cleared, not just written
// over. The notice on row 13 is 34 blanks, 9 letters and 37 blanks, which make up the full 80
// columns, and the cursor is left at the start of the row below it.
TEST(ComputeEffects, ShowsComputingAndFillsTheResult) {
    FakePort port;
    Console console(port);
    console.print("left over from the dialogue", PrintEnd::Newline);
    EffectsResult result;
    computeEffects(console, {20.0f, 15.0f}, result);

    const Screen& screen = console.screen();
    EXPECT_EQ(screen.rowText(1), std::string(80, ' '));
    EXPECT_EQ(screen.rowText(13), std::string(34, ' ') + "COMPUTING" + std::string(37, ' '));
    EXPECT_EQ(screen.cursorRow(), 14);
    EXPECT_EQ(screen.cursorCol(), 1);

    // The expected figures come from effectsOf itself, so this only shows that computeEffects
    // hands on the model's figures. The model's tests check the numbers.
    const EffectsResult expected = effectsOf({20.0f, 15.0f});
    EXPECT_EQ(result.yieldUnitText, expected.yieldUnitText);
    EXPECT_EQ(result.displayYield, 20.0f);
    EXPECT_EQ(result.fireballRadiusFt, expected.fireballRadiusFt);
    EXPECT_EQ(result.promptDoseMiles, expected.promptDoseMiles);
    EXPECT_EQ(result.falloutContours[5].widthMiles, expected.falloutContours[5].widthMiles);
}

// The same result is filled twice. The first scenario gives megatons and a wind factor of 2, so
// any field the second call failed to overwrite would stand out against the kiloton figures.
TEST(ComputeEffects, ANewScenarioReplacesEveryFigure) {
    FakePort port;
    Console console(port);
    EffectsResult result;
    computeEffects(console, {5000.0f, 45.0f}, result);
    computeEffects(console, {1.0f, 15.0f}, result);
    EXPECT_EQ(result.yieldUnitText, " KILOTONS");
    EXPECT_EQ(result.displayYield, 1.0f);
    EXPECT_EQ(result.windFactor, 1.0f);
    EXPECT_EQ(result.falloutContours[7].downwindMiles, 40.0f);
    for (const NamedFigure& f : kScalarFigures)
        EXPECT_EQ(result.*f.field, effectsOf({1.0f, 15.0f}).*f.field) << f.name;
}

// A scenario the dialogue never lets through ends the program with a report
// instead of showing a figure that is not a number.
TEST(ComputeEffects, ArithmeticFaultEndsTheProgramWithItsReport) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Scenario scenario;
        const char* message;
    };
    // A yield that is zero, negative or not a number gives one message. An infinite yield, or a
    // windspeed that is infinite or not a number, gives the other.
    const Case cases[] = {
        {{0.0f, 15.0f}, "Illegal function call"},
        {{-20.0f, 15.0f}, "Illegal function call"},
        {{kNaN, 15.0f}, "Illegal function call"},
        {{kInf, 15.0f}, "Overflow"},
        {{20.0f, kNaN}, "Overflow"},
        {{20.0f, kInf}, "Overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scenario.yieldKt << " kt, " << c.scenario.windMph << " mph");
        FakePort port(/*redirected=*/true);
        Console console(port);
        EffectsResult result;
        // This marker value must survive the call, which shows that a fault leaves no half-filled
        // result behind.
        result.fireballRadiusFt = 123.0f;
        try {
            computeEffects(console, c.scenario, result);
            ADD_FAILURE() << "computed without a fault";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.status, kExitFailure);
        }
        EXPECT_EQ(port.exitStatus(), kExitFailure);
        EXPECT_EQ(console.screen().rowText(13).substr(34, 9), "COMPUTING");
        // The report starts on a row of its own below the notice.
        const std::string report = console.screen().rowText(15);
        // Searching backwards from position 0 can only match at the start of the row, so this
        // tests the beginning of the report and leaves the address after it open.
        EXPECT_EQ(report.rfind(std::string(c.message) + " in module KESTRAVO at address ", 0), 0u) << report;
        EXPECT_EQ(result.fireballRadiusFt, 123.0f) << "the result is left alone";
    }
}

}  // namespace
}  // namespace kestravo
