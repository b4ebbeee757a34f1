// The closing screen: a short statement on what the model is and is not
// meant for, then a brief wait for a key, after which the program ends.
#include "screens/ClosingScreen.h"

#include <array>

#include "screens/ScreenScript.h"

namespace kestravo {

namespace {

// Rows 1 to 13, one line each; rows 1 and 13 stay empty.
constexpr std::array<ScriptLine, 13> kClosingScript{{
    at(1, 1, ""),
    {" THIS PROGRAM IS BASED ON A MILITARY PUBLICATION THAT IS NOT CLASSIFIED "},
    {" THIS MODEL DEMONSTRATES THE METHOD OF FALLOUT PREDICTION CALLED THE"},
    {" IDEALIZED DOSERATE CONTOUR METHOD."},
    {" IT WAS MADE FOR ENTERTAINMENT AND GENERAL INFORMATION ONLY, AND NOT FOR"},
    {" ANY SERIOUS APPLICATION."},
    {" EVEN SO IT MAY HELP WITH GENERAL CONCEPTS OF ORDER AND MAGNITUDE WHEN"},
    {" NUCLEAR WEAPONS ARE DISCUSSED."},
    {" THE AUTHOR TAKES NO SIDE FOR OR AGAINST NUCLEAR WEAPONS. THEY ARE AN"},
    {" INSTRUMENT OF WAR THAT HOPEFULLY WILL NEVER AGAIN BE USED ON A BATTLEFIELD."},
    {" KEPT IN STORAGE THEY BEST SERVE THEIR PURPOSE, WHICH IS TO DETER ANY USE"},
    {" OF THEM."},
    {""},
}};
constexpr auto kClosingScriptPacked = packScript<kClosingScript>();

// The wait is a count of polls, not a time: the polls follow one another with
// no pause, so it lasts as long as 8000 polls take.
constexpr int kClosingPolls = 8000;

}  // namespace

void showClosingScreen(Console& console) {
    console.clear();
    runScript(console, kClosingScriptPacked);
    console.present(Moment::KeyWait);
    for (int poll = 1; poll <= kClosingPolls; ++poll) {
        if (!console.inkey().empty()) break;  // the key is taken and not used
    }
    endProgram(console);
}

}  // namespace kestravo
