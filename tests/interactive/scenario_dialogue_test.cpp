/*
 * Drives the yield and windspeed dialogue with scripted keys and checks both the scenario it
 * leaves and the exact rows it draws. Each test builds a Dialogue, which puts a fake port and a
 * console together, leaves some old text on the screen and queues the keys. A script that answers
 * everything is run to its end. A script that stops at a refusal is run until the keys are used
 * up, which freezes the screen at the question being asked again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "support/FakePort.h"
#include "support/ScreenText.h"
#include "interactive/ScenarioDialogue.h"

namespace kestravo {
namespace {

// Both questions end in a question mark and a blank, and what the user types follows directly, so
// a test gets the expected row by adding the typed text to the question.
const std::string kYieldQuestion = "      WHAT IS THE YIELD IN KILOTONS TO BE CALCULATED FOR ? ";
const std::string kWindQuestion = "       EFFECTIVE WINDSPEED [8 TO 45 MPH] {DEFAULT 15MPH}? ";
const std::string kFusionWarning =
    "WEAPON MUST HAVE A FUSION COMPONENT FALLOUT WILL BE SEVERELY OVERESTIMATED     ";
const std::string kWindTooHigh =
    " SORRY THAT'S BEYOND PARAMETERS OF THIS PROGRAM-- A HIGHLY UNLIKELY CONDITION ";
const std::string kWindTooLow[] = {
    "(LOW WINDSPEED)  SORRY THAT'S BEYOND PARAMETERS OF THIS MODEL  (RANGE 8-45)   ",
    " EXTREMELY LOW WINDSPEEDS RESULT FROM EXTREMES IN WINDSHEAR THE PLUME MAY EVEN",
    " SPLIT INTO 2 OR MORE PLUMES OR CONSOLIDATE INTO A CIRCULAR PATTERN THIS WOULD",
    " BE IMPOSSIBLE TO PREDICT WITHOUT EXTENSIVE UPPER AIR DATA AND ITS EVALUATION ",
};
const std::string kBeyondModel[] = {
    "   A SINGLE YIELD OF THIS MAGNITUDE WOULD CHANGE CLIMATE FOR GENERATIONS       ",
    "     FOR A LARGE SECTION OF THE EARTH THERE WOULD BE NO NEW GENERATIONS        ",
    "ATTEMPTING TO USE THIS MODEL WOULD BE MEANINGLESS, FALLOUT COVERS 1 HEMISPHERE ",
};
const std::string kPauseQuestion = "     HIT RETURN     ? ";

using testing::kBlankRow;
using testing::padded;

// The dialogue on an in-memory console, fed with a key script.
struct Dialogue {
    // The port must be declared before the console, since members are built in this order and the
    // console is built on the port.
    FakePort port;
    Console console{port};
    Scenario scenario{-1.0f, -1.0f};  // not what the dialogue leaves

    explicit Dialogue(std::string_view keys) {
        // Old text on the screen makes the checks for empty rows meaningful: without it they would
        // pass even if the dialogue never cleared the screen.
        console.print("what was on the screen before", PrintEnd::Newline);
        port.type(keys);
    }
    // Runs the dialogue to its end.
    void run() { readScenario(console, scenario); }
    // Runs it until the key script is used up, where a user would have to type
    // more: the dialogue is still asking.
    void runUntilKeysRunOut() { EXPECT_THROW(readScenario(console, scenario), FakeKeysExhausted); }
    std::string rowText(int r) const { return console.screen().rowText(r); }
    // Each text is padded to a full row before it is compared, so an empty string stands for a
    // blank row and leftovers behind a text are caught.
    void expectRows(int first, std::initializer_list<std::string> rows) const {
        int r = first;
        for (const std::string& text : rows) {
            EXPECT_EQ(rowText(r), padded(text)) << "row " << r;
            ++r;
        }
    }
    // Covers rows 1 to 24, the text window; row 25 is not looked at.
    void expectEmptyRowsExcept(std::initializer_list<int> used) const {
        for (int r = 1; r <= 24; ++r) {
            if (std::find(used.begin(), used.end(), r) != used.end()) continue;
            EXPECT_EQ(rowText(r), kBlankRow) << "row " << r;
        }
    }
};

TEST(ReadScenario, AcceptedAnswersGiveTheScenario) {
    struct Case {
        const char* keys;
        float yieldKt;
        float windMph;
    };
    // An empty yield reads as 0 and is refused like one, so "-3", Enter, "5" is two refusals and
    // then an accepted yield. After 200000 one extra Enter is needed for the pause, before the
    // yield is asked again.
    const Case cases[] = {
        {"20\r\r", 20.0f, 15.0f},    // empty windspeed is the default
        {"20\r0\r", 20.0f, 15.0f},   // so is 0
        {"200\r8\r", 200.0f, 8.0f},  // both lowest and highest windspeeds accepted
        {"201\r45\r", 201.0f, 45.0f},
        {"0.001\r30\r", 0.001f, 30.0f},
        {"199999.98\r12.5\r", 199999.98f, 12.5f},
        {"0\r20\r\r", 20.0f, 15.0f},  // refused yields are asked again
        {"-3\r\r5\r\r", 5.0f, 15.0f},
        {"200000\r\r7\r9\r", 7.0f, 9.0f},                // a refused yield asks the yield, not the windspeed
        {"20\r50\r7.99\r-5\r45.5\r12\r", 20.0f, 12.0f},  // the first yield stays through refused windspeeds
    };
    for (const Case& c : cases) {
        Dialogue d(c.keys);
        d.run();
        EXPECT_EQ(d.scenario.yieldKt, c.yieldKt) << c.keys;
        EXPECT_EQ(d.scenario.windMph, c.windMph) << c.keys;
        EXPECT_EQ(d.port.keysLeft(), 0u) << c.keys;
    }
}

// 200 is the last yield without the fusion warning, so the windspeed question follows directly on
// row 11.
TEST(ReadScenario, YieldUpToTwoHundredAsksTheWindspeedOnTheNextRow) {
    Dialogue d("200\r\r");
    d.run();
    d.expectRows(10, {kYieldQuestion + "200", kWindQuestion});
    d.expectEmptyRowsExcept({10, 11});
    EXPECT_EQ(d.console.screen().cursorRow(), 12);
    EXPECT_EQ(d.console.screen().cursorCol(), 1);
}

TEST(ReadScenario, YieldAboveTwoHundredIsWarnedAndTheWindspeedAskedOnRowFourteen) {
    // 201 is just past the limit. The warning takes row 11, two rows stay blank, and the windspeed
    // question lands on row 14. The windspeed of 8 is the lowest one accepted.
    Dialogue d("201\r8\r");
    d.run();
    d.expectRows(10, {kYieldQuestion + "201", kFusionWarning, "", "", kWindQuestion + "8"});
    d.expectEmptyRowsExcept({10, 11, 14});
}

TEST(ReadScenario, LargestAcceptedYieldIsWarnedButAccepted) {
    // Near 200000 a float moves in steps of 1/64, so this entry is stored as 199999.984375, the
    // last value below the limit.
    Dialogue d("199999.98\r\r");
    d.run();
    EXPECT_EQ(d.scenario.yieldKt, 199999.98f);
    d.expectRows(10, {kYieldQuestion + "199999.98", kFusionWarning, "", "", kWindQuestion});
}

// The refusal follows the warning; the pause takes any text and then the
// yield is asked again on a clear screen.
TEST(ReadScenario, YieldOfTwoHundredThousandIsRefusedAfterTheWarning) {
    // The last entry lies closer to 200000 than to 199999.984375, the float before it, so the test
    // against the limit sees exactly 200000.
    for (const char* entry : {"200000", "1E6", "199999.995"}) {  // the last is 200000 once stored
        SCOPED_TRACE(entry);
        Dialogue d(std::string(entry) + "\r");
        d.runUntilKeysRunOut();
        d.expectRows(10, {kYieldQuestion + entry, kFusionWarning, "", "", kBeyondModel[0], kBeyondModel[1],
                          kBeyondModel[2], "", kPauseQuestion});
        d.expectEmptyRowsExcept({10, 11, 14, 15, 16, 18});
    }
    // The text typed at the pause is thrown away and not taken as a yield: the question comes back
    // with nothing after it, alone on the cleared screen.
    Dialogue d("200000\rwhatever is typed\r");
    d.runUntilKeysRunOut();
    d.expectRows(10, {kYieldQuestion});
    d.expectEmptyRowsExcept({10});
}

TEST(ReadScenario, YieldNotAboveZeroClearsTheScreenAndAsksAgainSilently) {
    for (const char* entry : {"0", "-20", "", "-0.5"}) {
        SCOPED_TRACE(entry);
        Dialogue d(std::string(entry) + "\r");
        const auto clearsBefore = d.console.screen().clearCount();
        d.runUntilKeysRunOut();
        // One clear belongs to the first try and one to the second, so a refused yield costs
        // exactly one more clear and leaves no message.
        EXPECT_EQ(d.console.screen().clearCount(), clearsBefore + 2);
        d.expectRows(10, {kYieldQuestion});
        d.expectEmptyRowsExcept({10});
        EXPECT_EQ(d.console.screen().cursorRow(), 10);
        EXPECT_EQ(d.console.screen().cursorCol(), int(kYieldQuestion.size()) + 1);
        // The keys ran out at the yield question, before any windspeed was asked, so the 15 can
        // only have been set at the start of the try.
        EXPECT_EQ(d.scenario.windMph, 15.0f) << "each try starts from the default windspeed";
    }
}

TEST(ReadScenario, WindspeedAboveFortyFiveGetsOneLineAndTheQuestionBelowIt) {
    // The windspeed question is on row 11, the single line of refusal on row 12 and the repeated
    // question on row 13. The screen is not cleared, so the earlier answers stay in view.
    Dialogue d("20\r45.5\r");
    d.runUntilKeysRunOut();
    d.expectRows(10, {kYieldQuestion + "20", kWindQuestion + "45.5", kWindTooHigh, kWindQuestion});
    d.expectEmptyRowsExcept({10, 11, 12, 13});
}

TEST(ReadScenario, WindspeedBelowEightGetsAnEmptyLineAndFourLines) {
    for (const char* entry : {"7.99", "-5"}) {
        SCOPED_TRACE(entry);
        Dialogue d(std::string("20\r") + entry + "\r");
        d.runUntilKeysRunOut();
        // Row 12 stays empty, the four lines fill rows 13 to 16 and the question returns on row
        // 17. A negative windspeed gets the same text as one just under 8.
        d.expectRows(10, {kYieldQuestion + "20", kWindQuestion + entry, "", kWindTooLow[0], kWindTooLow[1],
                          kWindTooLow[2], kWindTooLow[3], kWindQuestion});
        d.expectEmptyRowsExcept({10, 11, 13, 14, 15, 16, 17});
    }
}

// Refusals build up downwards and the screen scrolls once the text window is
// full, carrying the yield question up with it.
TEST(ReadScenario, RefusedWindspeedsScrollTheDialogueUp) {
    std::string keys = "20\r";
    // Each refusal adds two rows, the message and the next question. Starting from the question on
    // row 11, eight refusals would put the last question on row 27. The window ends at row 24, so
    // it scrolls three times and the yield question moves from row 10 to row 7.
    for (int i = 0; i < 8; ++i) keys += "50\r";
    Dialogue d(keys);
    d.runUntilKeysRunOut();
    const Screen& screen = d.console.screen();
    ASSERT_GT(screen.scrollCount(), 0u);
    const int scrolled = int(screen.scrollCount());
    EXPECT_EQ(d.rowText(10 - scrolled), padded(kYieldQuestion + "20"));
    d.expectRows(22, {kWindQuestion + "50", kWindTooHigh, kWindQuestion});
    EXPECT_EQ(screen.cursorRow(), 24);
}

}  // namespace
}  // namespace kestravo
