// The input dialogue: the yield first, then the windspeed, each asked again
// until the answer is one the model can treat. Every comparison is made on
// the value as stored, in single precision.
#include "interactive/ScenarioDialogue.h"

#include <string_view>

#include "console/Console.h"
#include "interactive/ComputeEffects.h"

namespace kestravo {

namespace {

constexpr std::string_view kYieldPrompt = "      WHAT IS THE YIELD IN KILOTONS TO BE CALCULATED FOR ";
constexpr std::string_view kWindPrompt = "       EFFECTIVE WINDSPEED [8 TO 45 MPH] {DEFAULT 15MPH}";
constexpr std::string_view kPausePrompt = "     HIT RETURN     ";

void printLine(Console& console, std::string_view text) { console.print(text, PrintEnd::Newline); }

void printEmptyLine(Console& console) { printLine(console, ""); }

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
        const YieldVerdict verdict = judgeYield(scenario.yieldKt);
        if (verdict == YieldVerdict::NotPositive) continue;
        if (verdict != YieldVerdict::Accepted) warnFusionComponent(console);
        if (verdict == YieldVerdict::Refused) {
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
        scenario.windMph = windWithDefault(console.inputNumber(kWindPrompt));
        switch (judgeWind(scenario.windMph)) {
        case WindVerdict::TooHigh:
            printLine(console, kWindTooHigh);
            continue;
        case WindVerdict::TooLow:
            printEmptyLine(console);
            for (std::string_view line : kWindTooLowLines) printLine(console, line);
            continue;
        case WindVerdict::Accepted:
            return;
        }
    }
}

}  // namespace

void readScenario(Console& console, Scenario& scenario) {
    readYield(console, scenario);
    readWind(console, scenario);
}

void obtainScenario(Console& console, Scenario& scenario, EffectsResult& result) {
    readScenario(console, scenario);
    computeEffects(console, scenario, result);
}

}  // namespace kestravo
