// The other parameters screen: fireball, burst height, shock breakaway,
// blast, thermal, cloud, crater, containment and casualty figures of the
// scenario on one framed page.
#include "screens/OtherParametersScreen.h"

#include <string_view>
#include <vector>

#include "console/Console.h"
#include "model/Effects.h"
#include "model/Scenario.h"
#include "screens/Frame.h"

namespace kestravo {
namespace {

using frame::freeNumber;
using frame::picture;
using frame::Piece;
using frame::text;

constexpr float kFeetPerMile = 5280.0f;

// One row of the page: its pieces, how the last one ends, and whether the
// right border is drawn on its own afterwards (a complete framed line
// carries its own).
struct ParameterRow {
    // The screen row, used only to place the border. The pieces print wherever the cursor stands,
    // so this number must agree with the row's place in the list.
    int row;
    std::vector<Piece> pieces;
    // Row 10 uses Stay: the cursor waits after its text, and the newline in closeRow moves on to
    // row 11. Stay without a border would run the next row onto the same line.
    PrintEnd end = PrintEnd::Newline;
    bool drawBorder = true;
};

// A cloud figure in feet, then the same in miles.
std::vector<Piece> cloudRow(std::string_view label, float feet) {
    // Both figures come from the one value in feet: 26400 feet gives 26400 / 5280 = 5 miles.
    return {text(label), picture("######", feet), text(" feet or "), picture("###.##", feet / kFeetPerMile),
            text(" miles")};
}

// Builds rows 5 to 20 in screen order without a gap, since each row's newline is what brings the
// cursor to the next. The pieces hold views of their labels, not copies; these are string
// literals, so they outlive the returned vector.
std::vector<ParameterRow> parameterRows(const Scenario& scenario, const EffectsResult& r) {
    // The crater and containment figures are worked out here from the yield; the other rows read
    // theirs from `r`.
    const CraterFigures crater = craterFigures(scenario.yieldKt);
    constexpr std::string_view kCraterText = "║ A contact burst would produce a crater about ";
    return {
        {5, {text("║ Fireball Radius="), picture("#####.", wholeNumber(r.fireballRadiusFt)), text(" feet")}},
        {6,
         {text("║ Height of burst at which local fallout is unlikely ="),
          picture("#####.", wholeNumber(r.noLocalFalloutHeightFt)), text(" feet")}},
        {7,
         {text("║ Radius of fireball when the shock front breaks away (AIR BURST)="),
          freeNumber(wholeNumber(r.breakawayRadiusAirFt)), text(" feet")}},
        {8,
         {text("║ Radius of fireball when the shock front breaks away (SURFACE BURST)="),
          freeNumber(wholeNumber(r.breakawayRadiusSurfaceFt)), text(" ft")}},
        {9, {text("║ As shock front breaks away a second thermal pulse begins ")}},
        {10,
         {text("║ Distance to 1 psi overpressure (MODERATE STRUCTURAL DAMAGE)"),
          picture("####.##", r.onePsiMiles), text(" miles ")},
         PrintEnd::Stay},
        {11,
         {text("║ Distance to second degree burns to exposed skin "),
          picture("####.##", r.secondDegreeBurnMiles), text(" miles")}},
        {12, cloudRow("║ Cloud top will stabilize at about ", r.cloudTopFt)},
        {13, cloudRow("║ Cloud bottom will be at about ", r.cloudBottomFt)},
        {14, cloudRow("║ Cloud will have a radius of about ", r.cloudRadiusFt)},
        {15,
         {text("║ At one mile the windspeed will reach "), picture("######", r.windAtOneMileMph),
          text(" miles per hour")}},
        {16, {text(kCraterText), freeNumber(crater.diameterFt), text(" feet across")}},
        {17, {text(kCraterText), freeNumber(crater.depthFt), text(" feet deep")}},
        {18,
         {text("║ ASSUMING THAT IT WAS ON SOLID GRANITE. TWICE THAT IF WET SOIL OR ROCK       ║")},
         PrintEnd::Newline,
         false},
        {19,
         {text("║ AN UNDERGROUND BURST GREATER THAN "), freeNumber(crater.containmentDepthFt),
          text(" FEET DEEP SHOULDN'T VENT GASES")}},
        {20,
         {text("║ At a distance of "), picture("###.##", r.casualtyRadiusMiles),
          text(" miles casualties would be expected in open  ")}},
    };
}

// Prints from where the previous row's newline left the cursor, without moving there first.
void drawRow(Console& console, const ParameterRow& row) {
    frame::printPieces(console, row.pieces, row.end);
    if (row.drawBorder) frame::closeRow(console, row.row);
}

}  // namespace

void showOtherParametersScreen(Console& console, const Scenario& scenario, const EffectsResult& result) {
    console.clear();
    // Starting on row 3 puts the title on row 4 and the first parameter row on row 5, the number
    // it carries. Moving this start means renumbering the rows, or the borders land beside the
    // wrong text.
    console.locate(3, 1);
    console.print(frame::kTopBorder, PrintEnd::Newline);
    console.print("╠═════════════════════════════OTHER PARAMETERS════════════════════════════════╣",
                  PrintEnd::Newline);
    for (const ParameterRow& row : parameterRows(scenario, result)) drawRow(console, row);
    // Closing row 20 has left the cursor on row 21.
    console.print(frame::kBottomBorder, PrintEnd::Newline);
    promptAnyKey(console);
}

}  // namespace kestravo
