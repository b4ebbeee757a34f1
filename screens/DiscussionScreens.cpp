// The four discussion pages: fixed explanatory text on weapon effects, shown
// one after the other, each waiting for a key. Page 2 also carries the
// casualty estimates for the two wartime bombings of Japan.
#include "screens/DiscussionScreens.h"

#include <array>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "screens/Frame.h"
#include "screens/ScreenScript.h"

namespace kestravo {
namespace {

// A framed text line is "║", a 77-character field, "║"; the texts below are
// the fields, left-aligned, padded with blanks when they are drawn. Pages 1
// and 2 start every line in the field's first position; pages 3 and 4 indent
// a paragraph's first line by three blanks and every other line by one.
constexpr std::size_t kFieldWidth = 77;

// Page 1: early fallout, and how the effects shift with the yield.
constexpr std::array<std::string_view, 19> kPage1Text{{
    "It is unlikely that a normalized H+1 doserate of greater than 5000 R/HR,     ",
    "will be found. Such doserates would not occur over any significant area but",
    "only in very distinct hotspots made by local topography and microweather.",
    "",
    "Early fall out will normally consist of elements with high condensation      ",
    "temperatures, that is the light and the refractory elements. The decay",
    "chains of krypton and xenon are almost absent, since they are volatile.",
    "As the cloud cools the cesiums, strontiums and iodines will condense and     ",
    "these will fall out at a distance proportional to their time of fall from the",
    "cloud bottom. Almost all fallout originates in the zone between 2/3 the      ",
    "height of the top of the stem and the cloud top as much as 30 % will be      ",
    "held in the upper atmosphere and will come down only over a period of years.",
    "The relative severity of the effects from a weapon of a given yield          ",
    "depends on how the energy of the explosion is partitioned between prompt",
    "radiation, blast and heat. At small yields the prompt radiation predominates",
    "and reaches out farther than the other effects. As the yields go up the blast",
    "takes over, since its range grows faster with the yield than the range of the",
    "radiation does. At the largest yields the fireball glows for a lot longer and",
    "this longer illumination time makes the thermal effects much higher.",
}};
constexpr auto kPage1TextPacked = packTexts<kPage1Text>();

// Page 2: the two thermal pulses and the prompt radiation.
constexpr std::array<std::string_view, 7> kPage2Text{{
    "If the explosion is not at a very high altitude it will have 2 distinct      ",
    "thermal pulses. The first one is very short and most of the thermal damage",
    "comes with the second. At low yields the time between them is too short to be",
    "of any use, but at high yields it gives a warning that allows evasive action.",
    "The prompt radiation doses recieved in the first minute of the explosion     ",
    "arrive almost at once and can not be evaded. Their casualty effects depend on",
    "the distance from ground zero, the yield and the shielding of the person.",
}};
constexpr auto kPage2TextPacked = packTexts<kPage2Text>();

// Page 3: the detonation sequence, the x-rays, the fireball, the neutrons
// and hydrodynamic enhancement.
constexpr std::array<std::string_view, 20> kPage3Text{{
    "   A a weapon is detonated by bringing a mass of fissionable material into   ",
    " prompt supercriticality, either by the explosive assembly of",
    " 2 or more subcritical masses or by increasing the density to decrease the   ",
    " surface area of a single mass, and with it the leakage of neutrons. The",
    " Hiroshima weapon was of the first kind and the Nagasaki one of the second.",
    "   A supercritical mass produces an exponentially rising neutron population  ",
    " and the fission rate rises in proportion to it. Each fission",
    " releases approximately 200Mev of energy of which about 160Mev is immediately",
    " available as heat. The entire detonation sequence lasts about 0.000007 sec! ",
    "   A significant portion of the energy appears as soft x-rays capable of     ",
    " penetrating about a foot in air. These x-rays cause a change in the air's   ",
    " properties so that it no longer transmits light, and the interior of the",
    " region rises to extreme temperatures and expands violently. This region is",
    " called the fireball. At the instant of detonation great numbers of neutrons",
    " are also released with most of them being released in a fraction of a second",
    " and these neutrons activate the oxygen and nitrogen of the atmosphere",
    " into products with very high gamma energies and short halflives--seconds.   ",
    " The expanding fireball leaves almost a vacuum behind it, so these activation",
    " gammas are shielded by far less air than the distance would suggest. This is",
    " called hydrodynamic enhancement.",
}};
constexpr auto kPage3TextPacked = packTexts<kPage3Text>();

// Page 4: the activation gammas, the neutron effects and the blast wave.
constexpr std::array<std::string_view, 20> kPage4Text{{
    "   The activation product gammas from a nuclear detonation are the primary   ",
    " beneficiaries of hydrodynamic enhancement, because the neutrons have left",
    " the weapon before the fireball expands. The effect is most notable for the",
    " large yields. The gammas are delayed behind the veil of the x-ray fireball,",
    " and this delay might let a person who sees the flash dive behind something",
    " substantial if it can be done in less than about a second and thus avoid    ",
    " some of the direct radiant gamma and thermal effects. The neutron dose will",
    " already have been received by the time the flash is seen, though. The prompt",
    " radiation figures in this program are for the immediate effects only. In the",
    " long term the neutrons will cause considerably more damage than a like gamma",
    " exposure would.",
    "   The rapidly expanding fireball pushes a wall of highly compressed air in  ",
    " front of it called a blast wave. If the detonation was at more than a few   ",
    " hundred feet the blast wave will hit the terrain and reflect this reflected ",
    " wave will catch up with the blast front and join it, reinforcing the",
    " overpressures and widening the radius of destruction. Inside structures that",
    " withstand the blast, internal reflections can focus the overpressures and",
    " make injury more likely. Away from any reflecting surfaces a reverse effect",
    " has been noted, since the body is then loaded by a single step in pressure",
    " rather than by a series of reflected waves.",
}};
constexpr auto kPage4TextPacked = packTexts<kPage4Text>();

// Page 2 below its box: the heading, the column titles with their two place
// names over the POPULATION columns (set by print zones: columns 15 and 43),
// the table and the survivor lines.
constexpr std::array<ScriptLine, 16> kCasualtyTable{{
    {"THE FOLLOWING IS ESTIMATES OF THE JAPAN WW2 CASUALTY EFFECTS (ABOUT 20KT):   "},
    {"", PrintEnd::NextZone},
    {" │ HIROSHIMA", PrintEnd::NextZone},
    {"", PrintEnd::NextZone},
    {"       │ NAGASAKI"},
    {" ZONE          │ POPULATION   KILLED   INJURED   │ POPULATION   KILLED   INJURED"},
    {"───────────────┼─────────────────────────────────┼──────────────────────────────"},
    {"0-0.6 MILES    │      31,200   26,700     3,000  │    30,900    27,300     1,900"},
    {"0.6-1.6 MILES  │     144,800   39,600    53,000  │    27,700     9,500     8,100"},
    {"1.6-3.1 MILES  │      80,300    1,700    20,000  │   115,200     1,300    11,000"},
    {"───────────────┼─────────────────────────────────┼──────────────────────────────"},
    {"TOTAL          │     256,300   68,000    76,000  │   173,000    38,000    21,000"},
    {"───────────────┴─────────────────────────────────┴──────────────────────────────"},
    {"SURVIVOR INJURY DISTRIBUTION"},
    {" BLAST 70%                   BURNS 65%                    PROMPT RADIATION 30%"},
    {"        MULTIPLE TYPES OF INJURY IN THE MAJORITY OF SURVIVORS                 "},
}};
constexpr auto kCasualtyTablePacked = packScript<kCasualtyTable>();

// The key prompt that stands in column 1 of row 24 under pages 1, 3 and 4.
constexpr std::string_view kPagePrompt = "          HIT ANY KEY TO  CONTINUE       ";

std::string framedLine(std::string_view field) {
    std::string line = "║";
    line += field;
    if (field.size() < kFieldWidth) line.append(kFieldWidth - field.size(), ' ');
    line += "║";
    return line;
}

void drawBox(Console& console, int topRow, TextList fields) {
    console.locate(topRow, 1);
    console.print(frame::kTopBorder, PrintEnd::Newline);
    for (std::size_t i = 0; i < fields.size(); ++i) console.print(framedLine(fields[i]), PrintEnd::Newline);
    console.print(frame::kBottomBorder, PrintEnd::Newline);
}

// The box's last line is on row 23, so this prompt lands on row 24.
void waitBelowBox(Console& console) {
    console.print(kPagePrompt, PrintEnd::Stay);
    waitForKey(console);
}

// A page: its box from the top row, then what comes below the box, with the
// wait for its key.
void showPage(Console& console, int topRow, TextList fields, void (*belowBox)(Console&)) {
    console.clear();
    drawBox(console, topRow, fields);
    belowBox(console);
}

void casualtyTableBelowBox(Console& console) {
    runScript(console, kCasualtyTablePacked);
    promptAnyKey(console);
}

}  // namespace

void showDiscussionScreens(Console& console) {
    showPage(console, 3, kPage1TextPacked.list(), waitBelowBox);
    showPage(console, 2, kPage2TextPacked.list(), casualtyTableBelowBox);
    showPage(console, 2, kPage3TextPacked.list(), waitBelowBox);
    showPage(console, 2, kPage4TextPacked.list(), waitBelowBox);
}

}  // namespace kestravo
