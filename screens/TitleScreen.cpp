// The title screen: a framed page that names the program, says what it gives
// and under which conditions its figures hold, and waits for a key.
#include "screens/TitleScreen.h"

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
    at(1, 1, "┌", Stay),
    {"╔═══════════════╗", Stay},
    {kBoxTop, Stay},
    {kBoxTop, Stay},
    {"────────┐", Newline},
    {kLeftEdge, Stay},
    {"║ KESTRAVO.EXE  ║", Stay},
    {kBoxName, Stay},
    {kBoxName, Stay},
    {"        │", Newline},
    {"├", Stay},
    {"╚═══════════════╝", Stay},
    {kBoxBottom, Stay},
    {kBoxBottom, Stay},
    {"────────┤", Newline},
    // Rows 4 to 14: what the program gives and what the figures assume.
    {"│   THIS PROGRAM GIVES SOME RUDIMENTARY PARAMETERS FOR A NUCLEAR DETONATION   │", Newline},
    {kSeparator, Newline},
    {"│    EARLY FALLOUT CONTOURS, PROMPT DOSE, BLAST, THERMAL AND CLOUD FIGURES    │", Newline},
    {kSeparator, Newline},
    {"│ THIS IS THE MONOCHROME OR CGA VERSION. FOR GRAPHICS ON EGA/VGA BRISTEN.EXE  │", Newline},
    {"│                 IT ASSUMES THE FOLLOWING CONDITIONS:                        │", Newline},
    {"│   CONTACT BURST FOR FALLOUT  (AIR BURSTS PRODUCE MINIMAL FALLOUT, IF ANY!)  │", Newline},
    {"│          LOW AIRBURST OR CONTACT BURST FOR OTHER PARAMETERS                 │", Newline},
    {"│   MINIMAL UPPER ATMOSPHERIC SHEAR,- NOT IN A HURRICANE OR THE JET STREAM    │", Newline},
    {"│  EFFECTIVE WINDSPEED IS NOT GREATER THAN 45 MPH AND NOT LESS THAT 8 MPH     │", Newline},
    {"│  PROMPT DOSE SHOULD BE REDUCED BY 25% FOR CONTACT BURST DUE TO SHIELDING    │", Newline},
    // Rows 15 to 20: the inner double box about the sources.
    {kLeftEdge, Stay},
    {"   ╔══════════════════════════════════════════════════════════════════════╗", Stay},
    {kInnerRightEdge, Newline},
    {kLeftEdge, Stay},
    {"   ║         THIS PROGRAM DOESN'T CONTAIN ANY CLASSIFIED MATERIAL         ║", Stay},
    {kInnerRightEdge, Newline},
    {kLeftEdge, Stay},
    {"   ║  BUT WAS DERIVED FROM THE INFORMATION PROVIDED IN A MILITARY MANUAL  ║", Stay},
    {kInnerRightEdge, Newline},
    {kLeftEdge, Stay},
    {"   ║   ---------  THE EFFECTS OF NUCLEAR WEAPONS  ------------            ║", Stay},
    {kInnerRightEdge, Newline},
    {kLeftEdge, Stay},
    {"   ║            DEPARTMENT OF THE ARMY PAMPHLET 50-3                      ║", Stay},
    {kInnerRightEdge, Newline},
    {kLeftEdge, Stay},
    {"   ╚══════════════════════════════════════════════════════════════════════╝", Stay},
    {kInnerRightEdge, Newline},
    // Rows 21 to 23: the inputs, the break key, the bottom of the frame.
    {"│     THE PROGRAM REQUIRES WEAPON YIELD IN KT AND WINDSPEED AS INPUTS         │", Newline},
    {"│   ", Stay},
    {"  HIT CONTROL BREAK AT ANY TIME TO EXIT BACK TO OPERATING SYSTEM ", Stay},
    {"         │", Newline},
    {"└─────────────────────────────────────────────────────────────────────────────┘", Newline},
    at(24, 24, " HIT RETURN TO CONTINUE", Stay),
}};
constexpr auto kTitleScriptPacked = packScript<kTitleScript>();

}  // namespace

void showTitleScreen(Console& console) {
    console.clear();
    runScript(console, kTitleScriptPacked);
    waitForKey(console);
}

}  // namespace kestravo
