// The main menu: each pass clears the screen, draws the menu, reads one
// answer and shows what it names.
#include "interactive/Menu.h"

#include <array>

#include "screens/ClosingScreen.h"
#include "interactive/ScenarioDialogue.h"
#include "model/Effects.h"
#include "model/Scenario.h"
#include "screens/DiscussionScreens.h"
#include "screens/FalloutScreen.h"
#include "screens/OtherParametersScreen.h"
#include "screens/PromptDoseScreen.h"
#include "screens/ScreenScript.h"

namespace kestravo {

namespace {

// Eleven lines of 67 characters: ten blanks, then the box in columns 11 to 67.
constexpr std::array<ScriptLine, 11> kMenuLines{{
    at(6, 1, "          ┌───────────────────────────────────────────────────────┐"),
    {"          │    [1]   INPUT YIELD AND WINDSPEED INFORMATION        │"},
    {"          │    [2]   VIEW FALLOUT CONTOUR RAW DATA                │"},
    {"          │    [3]   VIEW PROMPT DOSE RAW DATA                    │"},
    {"          │    [4]   A BRIEF DISCUSSION OF WEAPON EFFECTS         │"},
    {"          │    [5]   VIEW OTHER PARAMETERS                        │"},
    {"          │                                                       │"},
    {"          │                                                       │"},
    {"          │                                                       │"},
    {"          │    [Q]   QUIT AND RETURN TO DOS                       │"},
    {"          └───────────────────────────────────────────────────────┘"},
}};
// Packed at compile time from kMenuLines, so a change to the box is made in that table and this
// form follows it.
constexpr auto kMenuLinesPacked = packScript<kMenuLines>();

// The prompt names 1-7, though only 1 to 5 and Q lead anywhere.
constexpr std::string_view kMenuPrompt = "    WHICH DO YOU SELECT 1-7 OR Q TO EXIT";

// Shows one choice and returns to runMenu for the next pass. NewScenario replaces both the
// scenario and the result; the report screens work from what the latest obtainScenario left there.
// With no default case, a new MenuChoice needs its own case here, or choosing it shows nothing.
void dispatch(MenuChoice choice, Console& console, Scenario& scenario, EffectsResult& result) {
    switch (choice) {
    case MenuChoice::NewScenario:
        obtainScenario(console, scenario, result);
        break;
    case MenuChoice::Fallout:
        showFalloutScreen(console, scenario, result);
        break;
    case MenuChoice::PromptDose:
        showPromptDoseScreen(console, result);
        break;
    case MenuChoice::Discussion:
        showDiscussionScreens(console);
        break;
    case MenuChoice::OtherParameters:
        showOtherParametersScreen(console, scenario, result);
        break;
    }
}

}  // namespace

void drawMenu(Console& console) {
    console.clear();
    runScript(console, kMenuLinesPacked);
}

// Row 24 lies below the box, which ends on row 16, so the prompt leaves the drawn menu intact.
std::string readMenuAnswer(Console& console) {
    console.locate(24, 24);
    return console.inputText(kMenuPrompt);
}

bool isQuitAnswer(std::string_view answer) { return answer == "Q" || answer == "q"; }

// The length is tested first, so an empty answer never has its first character read, and "12" or
// "1 " is refused instead of being taken as 1.
std::optional<MenuChoice> menuChoiceOf(std::string_view answer) {
    if (answer.size() != 1 || answer[0] < '1' || answer[0] > '5') return std::nullopt;
    // The enumerators' values have to equal the digits on the menu: '3' - '0' is 3, PromptDose.
    return MenuChoice(answer[0] - '0');
}

void runMenu(Console& console, Scenario& scenario, EffectsResult& result) {
    for (;;) {
        drawMenu(console);
        const std::string answer = readMenuAnswer(console);
        // No return follows because the closing screen ends the program; if it came back, "Q"
        // would name no choice and the menu would be drawn again.
        if (isQuitAnswer(answer)) showClosingScreen(console);
        const std::optional<MenuChoice> choice = menuChoiceOf(answer);
        if (!choice) continue;  // anything else: the menu again, with no message
        // Takes the menu and the typed answer off the screen before the chosen one starts.
        console.clear();
        dispatch(*choice, console, scenario, result);
    }
}

}  // namespace kestravo
