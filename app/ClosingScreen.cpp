// The closing screen: a short statement on what the model is and is not
// meant for, then a brief wait for a key, after which the program ends.
#include "app/ClosingScreen.h"

#include <array>

#include "screens/ScreenScript.h"

namespace kestravo {

namespace {

// Rows 1 to 13, one line each; rows 1 and 13 stay empty.
constexpr std::array<ScriptLine, 13> kClosingScript{{
    {1, 1, ""},
    {0, 0, " THIS PROGRAM IS BASED ON A MILITARY PUBLICATION THAT IS NOT CLASSIFIED "},
    {0, 0, " THIS MODEL DEMONSTRATES THE METHOD OF FALLOUT PREDICTION CALLED THE"},
    {0, 0, " IDEALIZED DOSERATE CONTOUR METHOD."},
    {0, 0, " IT WAS MADE FOR ENTERTAINMENT AND GENERAL INFORMATION ONLY, AND NOT FOR"},
    {0, 0, " ANY SERIOUS APPLICATION."},
    {0, 0, " EVEN SO IT MAY HELP WITH GENERAL CONCEPTS OF ORDER AND MAGNITUDE WHEN"},
    {0, 0, " NUCLEAR WEAPONS ARE DISCUSSED."},
    {0, 0, " THE AUTHOR TAKES NO SIDE FOR OR AGAINST NUCLEAR WEAPONS. THEY ARE AN"},
    {0, 0, " INSTRUMENT OF WAR THAT HOPEFULLY WILL NEVER AGAIN BE USED ON A BATTLEFIELD."},
    {0, 0, " KEPT IN STORAGE THEY BEST SERVE THEIR PURPOSE, WHICH IS TO DETER ANY USE"},
    {0, 0, " OF THEM."},
    {0, 0, ""},
}};

// The wait is a count of polls, not a time: the polls follow one another with
// no pause, so it lasts as long as 8000 polls take.
constexpr int kClosingPolls = 8000;

}  // namespace

void showClosingScreen(Console& console) {
    console.clear();
    runScript(console, kClosingScript);
    console.present(Moment::KeyWait);
    for (int poll = 1; poll <= kClosingPolls; ++poll) {
        if (!console.inkey().empty()) break;  // the key is taken and not used
    }
    endProgram(console);
}

}  // namespace kestravo
