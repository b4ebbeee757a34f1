// The title screen: a framed page that names the program, says what it gives
// and under which conditions its figures hold, and waits for a key.
#include "app/TitleScreen.h"

#include <array>

#include "screens/ScreenScript.h"

namespace kestravo {

namespace {

constexpr auto Stay = PrintEnd::Stay;
constexpr auto Newline = PrintEnd::Newline;

// Pieces that come back on several rows.
constexpr std::string_view kBoxTop = "─────────╔═══════════════╗";
constexpr std::string_view kBoxName = "         ║ KESTRAVO.EXE  ║";
constexpr std::string_view kBoxBottom = "─────────╚═══════════════╝";
constexpr std::string_view kSeparator =
    "├─────────────────────────────────────────────────────────────────────────────┤";
constexpr std::string_view kLeftEdge = "│";
constexpr std::string_view kInnerRightEdge = "  │";

// Every row from 1 to 23 adds up to 79 characters, so the frame's right edge
// stands in column 79 throughout; nothing is printed on row 24 until the
// prompt, so the page never scrolls.
constexpr std::array<ScriptLine, 50> kTitleScript{{
    // Rows 1 to 3: the top of the frame with the three name boxes set in it.
    {1, 1, "┌", Stay},
    {0, 0, "╔═══════════════╗", Stay},
    {0, 0, kBoxTop, Stay},
    {0, 0, kBoxTop, Stay},
    {0, 0, "────────┐", Newline},
    {0, 0, kLeftEdge, Stay},
    {0, 0, "║ KESTRAVO.EXE  ║", Stay},
    {0, 0, kBoxName, Stay},
    {0, 0, kBoxName, Stay},
    {0, 0, "        │", Newline},
    {0, 0, "├", Stay},
    {0, 0, "╚═══════════════╝", Stay},
    {0, 0, kBoxBottom, Stay},
    {0, 0, kBoxBottom, Stay},
    {0, 0, "────────┤", Newline},
    // Rows 4 to 14: what the program gives and what the figures assume.
    {0, 0, "│   THIS PROGRAM GIVES SOME RUDIMENTARY PARAMETERS FOR A NUCLEAR DETONATION   │", Newline},
    {0, 0, kSeparator, Newline},
    {0, 0, "│    EARLY FALLOUT CONTOURS, PROMPT DOSE, BLAST, THERMAL AND CLOUD FIGURES    │", Newline},
    {0, 0, kSeparator, Newline},
    {0, 0, "│ THIS IS THE MONOCHROME OR CGA VERSION. FOR GRAPHICS ON EGA/VGA BRISTEN.EXE  │", Newline},
    {0, 0, "│                 IT ASSUMES THE FOLLOWING CONDITIONS:                        │", Newline},
    {0, 0, "│   CONTACT BURST FOR FALLOUT  (AIR BURSTS PRODUCE MINIMAL FALLOUT, IF ANY!)  │", Newline},
    {0, 0, "│          LOW AIRBURST OR CONTACT BURST FOR OTHER PARAMETERS                 │", Newline},
    {0, 0, "│   MINIMAL UPPER ATMOSPHERIC SHEAR,- NOT IN A HURRICANE OR THE JET STREAM    │", Newline},
    {0, 0, "│  EFFECTIVE WINDSPEED IS NOT GREATER THAN 45 MPH AND NOT LESS THAT 8 MPH     │", Newline},
    {0, 0, "│  PROMPT DOSE SHOULD BE REDUCED BY 25% FOR CONTACT BURST DUE TO SHIELDING    │", Newline},
    // Rows 15 to 20: the inner double box about the sources.
    {0, 0, kLeftEdge, Stay},
    {0, 0, "   ╔══════════════════════════════════════════════════════════════════════╗", Stay},
    {0, 0, kInnerRightEdge, Newline},
    {0, 0, kLeftEdge, Stay},
    {0, 0, "   ║         THIS PROGRAM DOESN'T CONTAIN ANY CLASSIFIED MATERIAL         ║", Stay},
    {0, 0, kInnerRightEdge, Newline},
    {0, 0, kLeftEdge, Stay},
    {0, 0, "   ║  BUT WAS DERIVED FROM THE INFORMATION PROVIDED IN A MILITARY MANUAL  ║", Stay},
    {0, 0, kInnerRightEdge, Newline},
    {0, 0, kLeftEdge, Stay},
    {0, 0, "   ║   ---------  THE EFFECTS OF NUCLEAR WEAPONS  ------------            ║", Stay},
    {0, 0, kInnerRightEdge, Newline},
    {0, 0, kLeftEdge, Stay},
    {0, 0, "   ║            DEPARTMENT OF THE ARMY PAMPHLET 50-3                      ║", Stay},
    {0, 0, kInnerRightEdge, Newline},
    {0, 0, kLeftEdge, Stay},
    {0, 0, "   ╚══════════════════════════════════════════════════════════════════════╝", Stay},
    {0, 0, kInnerRightEdge, Newline},
    // Rows 21 to 23: the inputs, the break key, the bottom of the frame.
    {0, 0, "│     THE PROGRAM REQUIRES WEAPON YIELD IN KT AND WINDSPEED AS INPUTS         │", Newline},
    {0, 0, "│   ", Stay},
    {0, 0, "  HIT CONTROL BREAK AT ANY TIME TO EXIT BACK TO OPERATING SYSTEM ", Stay},
    {0, 0, "         │", Newline},
    {0, 0, "└─────────────────────────────────────────────────────────────────────────────┘", Newline},
    {24, 24, " HIT RETURN TO CONTINUE", Stay},
}};

}  // namespace

void showTitleScreen(Console& console) {
    console.clear();
    runScript(console, kTitleScript);
    waitForKey(console);
}

}  // namespace kestravo
