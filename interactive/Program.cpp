// The program driver: the title screen, the first scenario, every report
// screen and the discussion pages in the start-up order, then the menu.
#include "interactive/Program.h"

#include "interactive/Menu.h"
#include "model/Effects.h"
#include "screens/TitleScreen.h"
#include "interactive/ScenarioDialogue.h"
#include "screens/DiscussionScreens.h"
#include "screens/FalloutScreen.h"
#include "screens/OtherParametersScreen.h"
#include "screens/PromptDoseScreen.h"

namespace kestravo {

void runProgram(Console& console) {
    Scenario scenario;
    EffectsResult result;
    showTitleScreen(console);
    obtainScenario(console, scenario, result);
    // The start-up order differs from the menu's: prompt dose comes first.
    showPromptDoseScreen(console, result);
    showFalloutScreen(console, scenario, result);
    showOtherParametersScreen(console, scenario, result);
    showDiscussionScreens(console);
    runMenu(console, scenario, result);
}

}  // namespace kestravo
