// The input dialogue: the yield first, then the windspeed, each asked again
// until the answer is one the model can treat. Every comparison is made on
// the value as stored, in single precision.
#include "model/Scenario.h"

#include <string_view>

#include "console/Console.h"

namespace kestravo {

namespace {

constexpr std::string_view kYieldPrompt =
    "      WHAT IS THE YIELD IN KILOTONS TO BE CALCULATED FOR ";
constexpr std::string_view kWindPrompt =
    "       EFFECTIVE WINDSPEED [8 TO 45 MPH] {DEFAULT 15MPH}";

constexpr std::string_view kFusionWarning =
    "WEAPON MUST HAVE A FUSION COMPONENT FALLOUT WILL BE SEVERELY OVERESTIMATED     ";
constexpr std::string_view kBeyondModelLines[] = {
    "   A SINGLE YIELD OF THIS MAGNITUDE WOULD CHANGE CLIMATE FOR GENERATIONS       ",
    "     FOR A LARGE SECTION OF THE EARTH THERE WOULD BE NO NEW GENERATIONS        ",
    "ATTEMPTING TO USE THIS MODEL WOULD BE MEANINGLESS, FALLOUT COVERS 1 HEMISPHERE ",
};
constexpr std::string_view kPausePrompt = "     HIT RETURN     ";

constexpr std::string_view kWindTooHigh =
    " SORRY THAT'S BEYOND PARAMETERS OF THIS PROGRAM-- A HIGHLY UNLIKELY CONDITION ";
constexpr std::string_view kWindTooLowLines[] = {
    "(LOW WINDSPEED)  SORRY THAT'S BEYOND PARAMETERS OF THIS MODEL  (RANGE 8-45)   ",
    " EXTREMELY LOW WINDSPEEDS RESULT FROM EXTREMES IN WINDSHEAR THE PLUME MAY EVEN",
    " SPLIT INTO 2 OR MORE PLUMES OR CONSOLIDATE INTO A CIRCULAR PATTERN THIS WOULD",
    " BE IMPOSSIBLE TO PREDICT WITHOUT EXTENSIVE UPPER AIR DATA AND ITS EVALUATION ",
};

constexpr float kWarningYieldKt = 200.0f;     // above this the fallout is overestimated
constexpr float kLargestYieldKt = 200000.0f;  // from this on the model means nothing
constexpr float kDefaultWindMph = 15.0f;
constexpr float kLowestWindMph = 8.0f;
constexpr float kHighestWindMph = 45.0f;

void printLine(Console& console, std::string_view text) {
    console.print(text, PrintEnd::Newline);
}

void printEmptyLine(Console& console) {
    printLine(console, "");
}

// The warning lands on row 11, below the question: it does not fit after
// column 10 of row 10, so it starts a row of its own.
void warnFusionComponent(Console& console) {
    console.locate(10, 10);
    printLine(console, kFusionWarning);
    printEmptyLine(console);
    printEmptyLine(console);
}

void refuseYield(Console& console) {
    for (std::string_view line : kBeyondModelLines) printLine(console, line);
    printEmptyLine(console);
    console.inputText(kPausePrompt);  // whatever is typed is only a pause
}

// Asks until 0 < yield < 200000; each new try starts on a clear screen with
// both fields reset.
void readYield(Console& console, Scenario& scenario) {
    for (;;) {
        console.clear();
        scenario.yieldKt = 0.0f;
        scenario.windMph = kDefaultWindMph;
        console.locate(10, 1);
        scenario.yieldKt = console.inputNumber(kYieldPrompt);
        if (scenario.yieldKt <= 0.0f) continue;
        if (scenario.yieldKt > kWarningYieldKt) warnFusionComponent(console);
        if (scenario.yieldKt >= kLargestYieldKt) {
            refuseYield(console);
            continue;
        }
        return;
    }
}

// Asks until 8 <= windspeed <= 45, each time below the text already there;
// 0 (also an empty answer) means the default of 15 mph.
void readWind(Console& console, Scenario& scenario) {
    for (;;) {
        scenario.windMph = console.inputNumber(kWindPrompt);
        if (scenario.windMph == 0.0f) scenario.windMph = kDefaultWindMph;
        if (scenario.windMph > kHighestWindMph) {
            printLine(console, kWindTooHigh);
            continue;
        }
        if (scenario.windMph < kLowestWindMph) {
            printEmptyLine(console);
            for (std::string_view line : kWindTooLowLines) printLine(console, line);
            continue;
        }
        return;
    }
}

}  // namespace

void readScenario(Console& console, Scenario& scenario) {
    readYield(console, scenario);
    readWind(console, scenario);
}

}  // namespace kestravo
