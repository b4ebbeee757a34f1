/*
 * Builds the roff text of the man page's figures from the catalogue and splices it into a page.
 * The section runs from a table of units, through one subsection for each entry of kGroups, to the
 * caveats, and is enclosed by the two marker lines. withFiguresSection() finds an earlier section
 * by those same markers, so what it writes can be replaced again on the next run. Catalogue texts
 * go through roff(), while the literals that hold requests are already roff and must not, or their
 * requests would print as text.
 */
#include "formats/ManPage.h"

#include <cstdio>

#include "formats/Provenance.h"
#include "request/Catalogue.h"

namespace kestravo {

namespace {

using namespace catalogue;

// These words are printed both in the table of units and in each figure's kind, so changing one
// changes the page.
std::string_view quantityName(Quantity q) {
    switch (q) {
    case Quantity::Yield:
        return "yield";
    case Quantity::Length:
        return "length";
    case Quantity::Height:
        return "height";
    case Quantity::Area:
        return "area";
    case Quantity::Speed:
        return "speed";
    case Quantity::Time:
        return "time";
    case Quantity::Rate:
        return "dose rate";
    case Quantity::Dose:
        return "dose";
    case Quantity::Angle:
        return "bearing";
    case Quantity::Degrees:
        return "degrees";
    case Quantity::Fraction:
        return "number";
    case Quantity::Word:
        return "word";
    case Quantity::Flag:
        return "true or false";
    }
    // Reached only by a value that matches no case.
    return "";
}

// Text as roff reads it: a hyphen as a hyphen, a line that starts with a
// control character kept as text.
std::string roff(std::string_view text) {
    // Escapes one character at a time, so the backslashes it adds are not escaped again; a text
    // already escaped must not be passed in.
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // The zero-width \& takes the first place on the line, so ".5" becomes "\&.5" and prints as .5
    // instead of being read as a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// One subsection: the rows of the catalogue whose place matches are listed under the title, after
// the sentence in where.
struct Group {
    Place place;
    std::string_view title, where;
};

// The order here is the order on the page. A row whose place has no entry is left out, so a new
// Place needs one.
constexpr Group kGroups[] = {
    {Place::Scenario, "Each scenario", "Members of each JSON object, and CSV columns"},
    {Place::Contour, "Each fallout contour",
     "Members of each of fallout_contours; the CSV columns have the contour's rate after them (_3000)"},
    {Place::PromptDose, "Each prompt dose",
     "Members of each of prompt_dose; the CSV columns are prompt_dose_miles_D, D the dose (0_001 for 0.001)"},
    {Place::Shelter, "The shelter", "Members of shelter; the CSV columns have shelter_ before them"},
    {Place::Point, "The point",
     "Members of point and properties of the map's point; the CSV columns and the scenario files' keys have "
     "point_ before them"},
    {Place::Input, "Scenario files only", "Keys of a scenario file that no report writes as such"},
};

}  // namespace

std::string figuresManSection() {
    std::string out(kFiguresSectionStart);
    out += ".SH FIGURES\n";
    out +=
        "Every figure has one key, made of its stem and its unit: the same in\n"
        "JSON, JSON Lines, CSV, the maps' properties and the scenario files.\n"
        "A figure is written as the shortest text that reads back to the value\n"
        "it was computed in: single precision for the effects, double for the\n"
        "fallout over time and for the values given.\n"
        "A pair is [low, high] in JSON and two CSV columns,\n"
        ".BR _low \" and \" _high .\n"
        "Keys marked \\(lqinput\\(rq are also read from a scenario file.\n";
    // The units of each quantity in both systems, from the catalogue.
    out +=
        ".PP\nThe units, as the keys end (US; with\n.B \\-\\-units metric\nor\n.BR \"\\-\\-dose\\-unit gy\" "
        ";\n"
        "the factor from the one to the other):\n";
    // Both systems are changed together, so one factor() call covers lengths and doses alike; the
    // US side is the default Units.
    const Units metric{Units::System::Metric, Units::Dose::Gray};
    for (const Quantity q : {Quantity::Length, Quantity::Height, Quantity::Area, Quantity::Speed,
                             Quantity::Rate, Quantity::Dose}) {
        // Twelve significant digits without trailing zeros: a factor of 1.609344 prints as just
        // that, well within the 32 characters.
        char f[32];
        std::snprintf(f, sizeof f, "%.12g", factor(q, metric));
        out += ".br\n" +
               roff(std::string(quantityName(q)) + ": _" + std::string(unitSuffix(q)) + "; _" +
                    std::string(unitSuffix(q, metric)) + "; " + f) +
               "\n";
    }
    // The whole catalogue is scanned for each group, which keeps the catalogue's own order within
    // a subsection.
    for (const Group& g : kGroups) {
        // The title is put between quotes without roff(), so it must hold no double quote or
        // backslash.
        out += ".SS \"" + std::string(g.title) + "\"\n";
        out += roff(g.where) + ".\n";
        for (const Row& r : rows()) {
            if (r.place != g.place) continue;
            out += ".TP\n.B " + roff(key(r.figure)) + "\n";
            // Built up in parts: a dose rate in r_per_hr, in double precision and given as a pair,
            // reads "(dose rate, R/hr, double, a pair)".
            std::string kind(quantityName(r.quantity));
            if (const std::string_view unit = unitSuffix(r.quantity); !unit.empty())
                kind += ", " + std::string(unit == "r_per_hr" ? "R/hr" : unit);
            kind += r.precision == Precision::Double ? ", double" : ", single";
            // Replaces all built so far, since a unit or precision means nothing for these; it
            // must stay ahead of the pair and input marks, which would otherwise be lost.
            if (r.quantity == Quantity::Word || r.quantity == Quantity::Flag) kind = quantityName(r.quantity);
            if (r.pair) kind += ", a pair";
            if (r.input) kind += ", input";
            // The full stop is added here and after the null's meaning, so the catalogue's texts
            // should end without one.
            out += "(" + roff(kind) + ") " + roff(r.meaning) + ".";
            if (!r.null.empty()) out += "\nNull: " + roff(r.null) + ".";
            out += "\n";
        }
    }
    out += ".SS \"Provenance and caveats\"\n";
    out +=
        "Every JSON and JSON Lines record ends with a member\n.BR kestravo :\n"
        "the program's version, the sources of its laws, and the caveats that apply\n"
        "to the record's figures, each an id and a line of text.\n"
        "The GeoJSON map carries the same as a foreign member of its collection,\n"
        "the KML map in its document's description and data, the drawing in its\n"
        ".BR desc ;\n"
        "CSV has a column\n.BI caveat_ ID\nfor each, true where it applies.\n";
    // Caveats are reached by casting the index, so their values must run from 0 to kCaveatCount -
    // 1 without gaps.
    for (std::size_t i = 0; i < kCaveatCount; ++i) {
        const CaveatText c = caveatText(Caveat(i));
        out += ".TP\n.B " + roff(c.id) + "\n" + roff(c.text) + "\n";
    }
    out += kFiguresSectionEnd;
    return out;
}

std::string withFiguresSection(std::string_view page) {
    const std::size_t start = page.find(kFiguresSectionStart);
    const std::size_t end = page.find(kFiguresSectionEnd);
    // With a marker absent, or the end ahead of the start, there is no section to replace and the
    // page is copied unchanged.
    if (start == std::string_view::npos || end == std::string_view::npos || end < start)
        return std::string(page);
    // The old marker lines are dropped with the old section, because figuresManSection() brings
    // its own; the text before and after is kept as it was.
    return std::string(page.substr(0, start)) + figuresManSection() +
           std::string(page.substr(end + kFiguresSectionEnd.size()));
}

}  // namespace kestravo
