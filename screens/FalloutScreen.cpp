// The early fallout screen: the eight idealized H+1 dose-rate contours of the
// scenario (downwind distance, width, and width at ground zero, in miles),
// under a title naming the yield and the windspeed, and two boxed notes.
#include "screens/FalloutScreen.h"

#include <array>
#include <string_view>

#include "console/Console.h"
#include "model/Effects.h"
#include "model/Scenario.h"
#include "screens/Frame.h"
#include "screens/ScreenScript.h"

namespace kestravo {
namespace {

constexpr int kTitleRow = 3;
// The title's tail always starts here; a long yield-and-wind part runs under it.
constexpr int kTitleTailCol = 60;
constexpr int kFirstContourRow = 9;

constexpr std::array<std::string_view, kContourCount> kContourLabels{{
    "║     3000 R/HR             │",
    "║     1000 R/HR             │",
    "║      300 R/HR             │",
    "║      100 R/HR             │",
    "║       30 R/HR             │",
    "║       10 R/HR             │",
    "║        3 R/HR             │",
    "║        1 R/HR             │",
}};
constexpr auto kContourLabelsPacked = packTexts<kContourLabels>();

// Each of a row's three figures fills an 8-column field and five blanks.
constexpr std::string_view kContourPicture = "#####.##     ";

void drawTitle(Console& console, const Scenario& scenario, const EffectsResult& result) {
    console.locate(2, 1);
    console.print("          ╔════════════════════════════════════════════════════╗", PrintEnd::Newline);
    console.print("╔═════════╣EARLY FALLOUT FROM", PrintEnd::Stay);
    console.printNumber(result.displayYield, PrintEnd::Stay);
    console.print(result.yieldUnitText, PrintEnd::Stay);
    console.print(" WITH WS OF ", PrintEnd::Stay);
    console.printNumber(scenario.windMph, PrintEnd::Stay);
    console.locate(kTitleRow, kTitleTailCol);
    console.print(" MPH╠══════════════╗", PrintEnd::Newline);
}

// Rows 4 to 7: the title box's bottom, the " IN MILES " box and the headings.
constexpr std::array<ScriptLine, 7> kColumnHeadings{{
    {"║         ╚═══════════════════════════════╦══════════╦═════════╝              ║"},
    {"╠═══════════════════════════╤═════════════╣", PrintEnd::Stay},
    {" IN MILES ", PrintEnd::Stay},
    {"╠════════════════════════╣"},
    {"║  NORMALIZED TO H+1 HOUR   │  DOWNWIND   ╚══════════╝  UPWIND                ║"},
    {"║      DOSERATES            │  DISTANCE AND  WIDTH      GZ WIDTH              ║"},
    {"╠═══════════════════════════╪═════════════════════════════════════════════════╣"},
}};
constexpr auto kColumnHeadingsPacked = packScript<kColumnHeadings>();

// The table's bottom and the notes box. The box's bottom line lands on row
// 24, so its newline scrolls the whole drawing up one row and leaves row 24
// free for the key prompt.
constexpr std::array<ScriptLine, 8> kNotes{{
    {"╚═══════════════════════════╧═════════════════════════════════════════════════╝"},
    {frame::kTopBorder},
    {"║  THE DOSERATES CAN BE DOWNSCALED PROPORTIONAL TO FUSION PERCENTAGE OF YIELD ║"},
    {"║    FISSION YIELD DIVIDED BY TOTAL YIELD MULTIPLIED TIMES ABOVE DOSERATES    ║"},
    {"╠═════════════════════════════════════════════════════════════════════════════╣"},
    {"║    NEUTRON ACTIVATION OF SOIL PRODUCTS WILL CONTRIBUTE TO LOCAL DOSERATES   ║"},
    {"║  IN THE IMMEDIATE AREA OF GROUND ZERO SOMEWHAT PROPORTIONAL TO PROMPT DOSE  ║"},
    {frame::kBottomBorder},
}};
constexpr auto kNotesPacked = packScript<kNotes>();

void drawContourRows(Console& console, const EffectsResult& result) {
    for (int i = 0; i < kContourCount; ++i) {
        const FalloutContour& contour = result.falloutContours[i];
        console.print(kContourLabelsPacked[i], PrintEnd::Stay);
        console.printUsing(kContourPicture, {contour.downwindMiles, contour.widthMiles, contour.gzWidthMiles},
                           PrintEnd::Newline);
        frame::closeRow(console, kFirstContourRow + i);
    }
}

}  // namespace

void showFalloutScreen(Console& console, const Scenario& scenario, const EffectsResult& result) {
    console.clear();
    drawTitle(console, scenario, result);
    runScript(console, kColumnHeadingsPacked);
    drawContourRows(console, result);
    runScript(console, kNotesPacked);
    promptAnyKey(console);
}

}  // namespace kestravo
