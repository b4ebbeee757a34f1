// The prompt dose screen: how far from ground zero the combined gamma and
// neutron prompt dose reaches each of twelve levels, with the effect of each
// level on healthy adults, and the boxed line above which death is certain.
#include "screens/PromptDoseScreen.h"

#include <array>
#include <string_view>

#include "console/Console.h"
#include "model/Effects.h"
#include "screens/Frame.h"
#include "screens/ScreenScript.h"

namespace kestravo {
namespace {

// One dose row: its label (columns 1 to 70) and the row it is drawn on. The
// figure is promptDoseMiles at the row's index.
struct DoseRow {
    int row;
    std::string_view label;
};

constexpr std::array<DoseRow, kPromptDoseLevels> kDoseRows{{
    {7, " ║ 18000 RAD │ IMMEDIATE PERMANENT INCAPACITATION (MOLECULAR DEATH)  │"},
    {8, " ║ 10000 RAD │ IMMEDIATE INCAPACITATION  (IMMEDIATE COLLAPSE CNS)    │"},
    {9, " ║  3000 RAD │ IMMEDIATE TRANSIENT INCAPACITATION  (GI TRACT /CNS)   │"},
    {13, " ║  1000 RAD │ SURVIVAL WITH HEROIC MEDICAL AID POSSIBLE  (BLOOD/GI) │"},
    {14, " ║   600 RAD │ 50 % SURVIVAL OF 30 DAYS WITH MEDICAL AID  (BLOOD)    │"},
    {15, " ║   450 RAD │ 50% FATALITIES IN 30 DAYS  W/O MEDICAL AID (BLOOD)    │"},
    {16, " ║   300 RAD │ 2% FATALITIES COULD BE EXPECTED IN 30 DAYS (IMMUNE)   │"},
    {17, " ║   125 RAD │ SYMPTOMS IN 2 % OF EXPOSED-VOMITING/NAUSEA            │"},
    {18, " ║   100 RAD │ THRESHOLD SYMPTOMS POSSIBLE LATENT EFFECTS (LEUKEMIA?)│"},
    {19, " ║    10 RAD │ NO SYMPTOMS OR DETECTABLE CHANGES IN CIRCULATING BLOOD│"},
    {20, " ║     1 RAD │ MEASURABLE NO LIKELY EFFECT                           │"},
    {21, " ║     1MRAD │ NOT READILY MEASURABLE                                │"},
}};

// The doses above the death line: 18000, 10000 and 3000 rad.
constexpr int kRowsAboveDeathLine = 3;

constexpr std::string_view kDistancePicture = "###.##";

// Rows 2 to 6: the frame's top with the title, the headings and the rules.
constexpr std::array<ScriptLine, 7> kHeading{{
    at(2, 1, " ╔════════════════════DISTANCES ARE IN", PrintEnd::Stay),
    {" MILES", PrintEnd::Stay},
    {" FROM GROUND ZERO═════════════════╗", PrintEnd::Newline},
    {" ║                      COMBINED GAMMA AND NEUTRON IN RADS                    ║"},
    {" ║───────────┬──────────────────────PROMPT DOSE──────────────────────┬────────║"},
    {" ║   DOSE    │              EFFECT ON HEALTHY ADULTS                 │ MILES  ║"},
    {" ║───────────┼───────────────────────────────────────────────────────┼────────║"},
}};
constexpr auto kHeadingPacked = packScript<kHeading>();

// Rows 10 to 12: the box across the effect column, with the table's rule
// through its middle.
constexpr std::array<ScriptLine, 9> kDeathLine{{
    {" ║           │", PrintEnd::Stay},
    {"╔═════════════════════════════════════════════════════╗", PrintEnd::Stay},
    {"│        ║", PrintEnd::Newline},
    {" ║───────────┤", PrintEnd::Stay},
    {"│DEATH IS INEVITABLE OUTCOME AT DOSES ABOVE THIS POINT│", PrintEnd::Stay},
    {"├────────╢", PrintEnd::Newline},
    {" ║           │", PrintEnd::Stay},
    {"╚═════════════════════════════════════════════════════╝", PrintEnd::Stay},
    {"│        ║", PrintEnd::Newline},
}};
constexpr auto kDeathLinePacked = packScript<kDeathLine>();

// Rows 22 and 23: the frame's bottom and the footnote.
constexpr std::array<ScriptLine, 2> kFooter{{
    {" ╚═══════════╧═══════════════════════════════════════════════════════╧════════╝"},
    {"    PROMPT DOSE IS THAT DOSE RECIEVED IN THE FIRST MINUTE AFTER DETONATION     "},
}};
constexpr auto kFooterPacked = packScript<kFooter>();

// Label, distance, then the right border drawn on its own.
void drawDoseRow(Console& console, const DoseRow& row, float miles) {
    console.print(row.label, PrintEnd::Stay);
    console.printUsing(kDistancePicture, {miles}, PrintEnd::Newline);
    frame::closeRow(console, row.row);
}

void drawDoseRows(Console& console, const EffectsResult& result, int first, int last) {
    for (int k = first; k < last; ++k) drawDoseRow(console, kDoseRows[k], result.promptDoseMiles[k]);
}

}  // namespace

void showPromptDoseScreen(Console& console, const EffectsResult& result) {
    console.clear();
    runScript(console, kHeadingPacked);
    drawDoseRows(console, result, 0, kRowsAboveDeathLine);
    runScript(console, kDeathLinePacked);
    drawDoseRows(console, result, kRowsAboveDeathLine, kPromptDoseLevels);
    runScript(console, kFooterPacked);
    promptAnyKey(console);
}

}  // namespace kestravo
