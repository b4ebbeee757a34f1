/*
 * Draws one or more answers as a single SVG picture. Each answer is first reduced by pictured() to
 * what the layout needs; plume::layOutPlumes() then fixes the positions, and the functions here
 * turn its figures into elements without moving anything. Rows and answers are matched by index,
 * since a row holds the geometry and the answer the figures written beside it as data attributes
 * and tooltips. SVG paints in document order, so the order in which strings are appended decides
 * what covers what. A worded description of the same answers goes in ahead of the drawing.
 */
#include "formats/PlumeSvg.h"

#include <cmath>
#include <cstddef>

#include "plume/FalloutPlace.h"
#include "plume/Layout.h"
#include "formats/FalloutPage.h"
#include "formats/Figures.h"
#include "formats/PlumeMap.h"
#include "formats/Provenance.h"
#include "formats/Xml.h"

namespace kestravo {

namespace {

using plume::Anchor;

// A coordinate: two decimals, whatever the locale.
std::string at(double value) { return plume::plainNumber(value, 2); }

// The y of the element is the text's baseline, not its top. Only the text itself is escaped; the
// attributes are copied as they stand and must already be well-formed.
std::string textElement(const plume::Text& t, const std::string& attributes) {
    const char* anchor = t.anchor == Anchor::Start ? "start" : t.anchor == Anchor::Middle ? "middle" : "end";
    return "<text " + attributes + " x=\"" + at(t.x) + "\" y=\"" + at(t.baseline) + "\" font-size=\"" +
           at(t.size) + "\"" + (t.bold ? " font-weight=\"bold\"" : "") + " text-anchor=\"" + anchor + "\">" +
           xml::escaped(t.text) + "</text>\n";
}

std::string line(const plume::Segment& s, const std::string& attributes) {
    return "<line " + attributes + " x1=\"" + at(s.x1) + "\" y1=\"" + at(s.y1) + "\" x2=\"" + at(s.x2) +
           "\" y2=\"" + at(s.y2) + "\"/>\n";
}

// Three points give "M1,2 L3,4 L5,6 Z". isochronesSvg() cuts the last two characters off for open
// arcs, so the ending has to stay exactly a space and a Z.
std::string pathData(const std::vector<plume::PlanePoint>& outline) {
    std::string d;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        d += i == 0 ? "M" : " L";
        d += at(outline[i].x) + "," + at(outline[i].y);
    }
    return d + " Z";
}

std::string scaleBar(const plume::ScaleBar& bar) {
    const std::string y = at(bar.y);
    const std::string x2 = at(bar.x + bar.lengthPx);
    std::string out = "<line class=\"scale-bar\" data-unit=\"" + bar.unit + "\" data-length=\"" +
                      plume::plainNumber(bar.length) + "\" x1=\"" + at(bar.x) + "\" y1=\"" + y + "\" x2=\"" +
                      x2 + "\" y2=\"" + y + "\" stroke=\"#000\" stroke-width=\"2\"/>\n";
    // Ticks stand at both ends and the middle of the bar, each reaching 4 units above and below
    // it.
    for (const double x : {bar.x, bar.x + bar.lengthPx / 2, bar.x + bar.lengthPx})
        out += line({x, bar.y - 4, x, bar.y + 4}, "stroke=\"#000\" stroke-width=\"1\"");
    return out + textElement(bar.label, "class=\"scale-label\"");
}

// The units of a drawing: lengths in them and rates in their dose unit.
struct SvgUnits {
    catalogue::Units units;

    bool metric() const { return units.system == catalogue::Units::System::Metric; }
    plume::PictureUnits picture() const { return pictureUnits(units); }
    // Takes miles, as the effects and answers hold them, and gives the number in the drawing's
    // units; attribute() pairs that number with a name from the catalogue for the same units.
    double length(double miles) const {
        return miles * catalogue::factor(catalogue::Quantity::Length, units);
    }
    // An attribute of a length: data-downwind-km="48.28032".
    std::string attribute(catalogue::Figure figure, double miles) const {
        return " data-" + hyphenated(catalogue::key(figure, units)) + "=\"" +
               plume::plainNumber(length(miles)) + "\"";
    }
};

// The point's name, as the maps name it.
constexpr std::string_view kPointName = "point";

// The point's label: its name, its best estimate of the H+1 rate (an open
// end said as the bound it is), and its rate at the time asked for.
std::vector<std::string> pointLines(const Question& question, const PointAnswer& point, const SvgUnits& u) {
    // The words "best estimate" are added for an exact rate alone. For an open end, rateWords()
    // gives a bound, and calling that an estimate would mislead.
    const fallout::Bounded& r1 = point.estimate.outdoors.r1;
    std::vector<std::string> lines{
        std::string(kPointName),
        "at H+1: " + rateWords(r1, u.units) + (r1.bound == fallout::Bound::Exact ? ", best estimate" : "")};
    // Both tests are needed: a time may not have been asked for, and the rate at it may be absent.
    if (question.fallout.timeHours && point.estimate.outdoors.atTime)
        lines.push_back("at " + plume::hoursAfterBurst(*question.fallout.timeHours) + ": " +
                        rateWords(*point.estimate.outdoors.atTime, u.units));
    return lines;
}

// The point's tooltip: where it is, then its figures in the words of the
// text page, a line each.
std::string pointTooltip(const Question& question, const PointAnswer& point, const SvgUnits& u) {
    std::string out = std::string(kPointName) + ", " + placeWords(point.place, u.units) + ", " +
                      lengthWords(point.distanceMiles, u.units) + " from ground zero";
    for (const FalloutRow& row : pointRows(question.fallout, point, u.units)) {
        // Leading spaces, the indent of the text page, are cut off. For a label of spaces alone
        // the search gives npos, and the min turns that into the label's length, so substr returns
        // an empty text instead of throwing.
        std::string label = row.label.substr(std::min(row.label.find_first_not_of(' '), row.label.size()));
        // A row without an estimate keeps a bare colon and so reads as a heading for the rows
        // after it.
        out += "\n" + label + (row.estimate.empty() ? ":" : ": " + row.estimate);
        if (!row.band.empty()) out += " (band " + row.band + ")";
    }
    // The mark's meaning, as the page's legend says it.
    if (out.find('*') != std::string::npos)
        out += "\n* later than 5000 h: the decay law carried past its range";
    return out;
}

// What the layout takes of an answer: the plume, the factors, the title in
// the units asked for, the tips' rates at the time and the point's label.
plume::PlumeScenario pictured(const Answer& answer, const SvgUnits& u) {
    const Question& q = answer.question;
    plume::PlumeScenario p{q.scenario, answer.effects};
    p.fissionFraction = q.fallout.fissionFraction;
    p.terrainFactor = q.fallout.terrainFactor;
    p.title = plumeTitleIn(q.scenario, answer.effects, u.units);
    // The tip texts stay empty unless a time was asked for, and rowSvg() leaves out the second
    // label line of a contour whose text is empty. Before the fallout arrives at a tip its text
    // says "not yet" in place of a rate.
    if (q.fallout.timeHours) {
        p.timeHours = q.fallout.timeHours;
        for (int i = 0; i < kContourCount; ++i)
            if (const auto& at = answer.fallout.tips[std::size_t(i)].figures.outdoors.atTime)
                p.atTime[std::size_t(i)] =
                    "tip at " + plume::hoursAfterBurst(*q.fallout.timeHours) + ": " +
                    (at->cover == fallout::Cover::BeforeArrival ? std::string("not yet")
                                                                : rateWords(*at, u.units));
    }
    // The mark is placed on the plume's own plane, downwind and crosswind of ground zero, not by
    // longitude and latitude.
    if (const std::optional<PointAnswer>& point = answer.fallout.point) {
        p.mark = point->place.plane();
        p.markLines = pointLines(q, *point, u);
    }
    return p;
}

// The arrival isochrones, dashed, each with its hours at an end of its arc
// or in a row of labels with a leader to that end.
std::string isochronesSvg(const plume::PlumeRow& row, const SvgUnits& u) {
    std::string out =
        "<g class=\"isochrones\" fill=\"none\" stroke=\"#08519c\" stroke-width=\"1\" "
        "stroke-dasharray=\"4 3\">\n";
    // Labels and leaders are gathered apart and appended after the group closes. Inside it they
    // would inherit its dashed stroke, which would outline the letters and break up the leaders.
    std::string labels;
    for (const plume::IsochroneFigure& iso : row.isochrones) {
        std::string d = pathData(iso.points);
        // The outline of an arc that isn't closed must not be joined end to start, so the two
        // characters pathData() puts last are removed.
        if (!iso.closed) d.resize(d.size() - 2);  // an open arc: no closing " Z"
        const std::string hours = plume::plainNumber(iso.hours);
        out += "<path class=\"isochrone\" data-arrival-h=\"" + hours + "\" data-radius-" +
               std::string(catalogue::unitSuffix(catalogue::Quantity::Length, u.units)) + "=\"" +
               plume::plainNumber(u.length(iso.radiusMiles)) + "\" d=\"" + d + "\"><title>fallout arrives " +
               hours + " h after the burst</title></path>\n";
        const std::string data = "data-arrival-h=\"" + hours + "\"";
        if (iso.leader)
            labels += line(*iso.leader,
                           "class=\"isochrone-leader\" " + data + " stroke=\"#08519c\" stroke-width=\"0.8\"");
        labels += textElement(iso.label, "class=\"isochrone-label\" " + data + " fill=\"#08519c\"");
    }
    return out + "</g>\n" + labels;
}

// The point: a ring with its label and leader, its figures in words as its
// tooltip.
std::string pointSvg(const plume::MarkFigure& mark, const Question& question, const PointAnswer& point,
                     const SvgUnits& u) {
    std::string out = "<g class=\"point-label\">\n";
    // The leader joins the ring to its label, so without label lines there is nothing for it to
    // lead to.
    if (!mark.lines.empty())
        out += line(mark.leader, "class=\"leader\" stroke=\"#000\" stroke-width=\"0.8\"");
    for (std::size_t k = 0; k < mark.lines.size(); ++k)
        out += textElement(mark.lines[k], k == 0 ? "class=\"point-name\"" : "class=\"point-figure\"");
    out += "</g>\n";
    // The ring comes after the leader and covers its end with a white fill. The data attributes
    // hold the answer's distances, while cx and cy are positions in the picture.
    return out + "<circle class=\"point\"" +
           u.attribute(catalogue::Figure::PointDownwind, point.place.downwindMiles) +
           u.attribute(catalogue::Figure::PointCrosswind, point.place.crosswindMiles) + " cx=\"" +
           at(mark.x) + "\" cy=\"" + at(mark.y) + "\" r=\"" + plume::plainNumber(mark.radius) +
           "\" fill=\"#ffffff\" stroke=\"#000\" stroke-width=\"1.5\"><title>" +
           xml::escaped(pointTooltip(question, point, u)) + "</title></circle>\n";
}

// One plume's row: its contours, outermost first so each inner one is drawn
// over the ones around it, their labels, ground zero and the notes.
std::string rowSvg(const plume::PlumeRow& row, const Answer& answer, const SvgUnits& u) {
    const EffectsResult& effects = answer.effects;
    std::string out = "<g class=\"plume\" data-yield-kt=\"" + plume::plainNumber(row.yieldKt) + "\">\n";
    if (!row.title.text.empty()) out += textElement(row.title, "class=\"plume-title\"");
    out += "<g class=\"contours\" stroke=\"#3c3c3c\" stroke-width=\"0.6\" stroke-linejoin=\"round\">\n";
    // Counts down because index 0 is the innermost contour: painted the other way round, the
    // widest fill would hide the rest.
    for (int i = kContourCount - 1; i >= 0; --i) {
        const plume::ContourFigure& fig = row.contours[std::size_t(i)];
        const FalloutContour& c = effects.falloutContours[std::size_t(i)];
        std::string figures;
        // The attributes carry the contour's exact figures in the chosen units, so a script can
        // read them without measuring the path.
        for (const NamedFigure& f : contourFigures(c, u.units))
            figures += " data-" + hyphenated(f.name) + "=\"" + plume::plainNumber(f.value) + "\"";
        out += "<path class=\"contour\" data-rate=\"" + std::to_string(kContourRates[i]) + "\"" + figures +
               " fill=\"" + plume::kContourFills[i] + "\" d=\"" + pathData(fig.outline) + "\"/>\n";
    }
    out += "</g>\n";
    out += isochronesSvg(row, u);

    out += "<g class=\"labels\">\n";
    for (int i = 0; i < kContourCount; ++i) {
        const plume::ContourFigure& fig = row.contours[std::size_t(i)];
        // The same data-rate value stands on the contour's path, its labels and its legend entry,
        // which lets a style sheet or script pick them out together. It stays the pattern's rate,
        // whatever the factors or units.
        const std::string rate = "data-rate=\"" + std::to_string(kContourRates[i]) + "\"";
        out += line(fig.leader, "class=\"leader\" " + rate + " stroke=\"#000\" stroke-width=\"0.8\"");
        out += textElement(fig.label, "class=\"contour-label\" " + rate);
        if (!fig.atTime.text.empty()) out += textElement(fig.atTime, "class=\"contour-time\" " + rate);
    }
    out += "</g>\n";

    for (const plume::Segment& arm : row.gzArms) out += line(arm, "stroke=\"#000\" stroke-width=\"1\"");
    out += "<circle class=\"ground-zero\" cx=\"" + at(row.gzX) + "\" cy=\"" + at(row.gzY) + "\" r=\"" +
           plume::plainNumber(row.gzRingRadius) + "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1\"/>\n";
    out += textElement(row.gzLabel, "class=\"gz-label\"");
    // The geometry comes from the row and the figures from the answer, so both have to be there
    // before the point can be drawn.
    if (row.mark && answer.fallout.point)
        out += pointSvg(*row.mark, answer.question, *answer.fallout.point, u);
    if (!row.beyondHalfEarth.text.empty())
        out += textElement(row.beyondHalfEarth, "class=\"beyond-half-earth\"");
    return out + "</g>\n";
}

// The colour legend: a swatch in each contour's fill, and its name.
std::string legendSvg(const std::vector<plume::LegendEntry>& legend) {
    std::string out = "<g class=\"legend\" stroke=\"#3c3c3c\" stroke-width=\"0.6\">\n";
    for (const plume::LegendEntry& e : legend) {
        const std::string rate = "data-rate=\"" + std::to_string(kContourRates[e.contour]) + "\"";
        out += "<rect class=\"legend-swatch\" " + rate + " x=\"" + at(e.swatch.left) + "\" y=\"" +
               at(e.swatch.top) + "\" width=\"" + at(e.swatch.right - e.swatch.left) + "\" height=\"" +
               at(e.swatch.bottom - e.swatch.top) + "\" fill=\"" + plume::kContourFills[e.contour] + "\"/>\n";
        // The legend group sets a stroke for its swatches, and text would inherit it; "none" keeps
        // the letters from being outlined.
        out += textElement(e.label, "class=\"legend-label\" " + rate + " stroke=\"none\"");
    }
    return out + "</g>\n";
}

// What the drawing shows, for those who cannot see it: each plume's reach,
// the isochrones, the rates at the time and the point, and what the
// figures are worth.
std::string plumeDescription(const std::vector<Answer>& answers, const SvgUnits& u) {
    const plume::PictureUnits pu = u.picture();
    // Index 7 is the outermost contour with the lowest rate and index 0 the innermost with the
    // highest. A factor of 1 keeps these labels to the pattern's own rates.
    const std::string lowest = plume::contourLabel(7, 1, pu), highest = plume::contourLabel(0, 1, pu);
    // The lower label is cut at its first space so that the unit is said once: "1 R/HR" is
    // shortened to "1" ahead of the higher label. This relies on the label starting with its
    // number.
    std::string out = "Idealized H+1 dose-rate contours of the early fallout, " +
                      lowest.substr(0, lowest.find(' ')) + " to " + highest +
                      ", drawn to scale with the wind blowing to the right";
    out += answers.size() == 1 ? ". "
                               : ", " + std::to_string(answers.size()) + " plumes one per row on one scale. ";
    for (const Answer& a : answers) {
        const EffectsResult& e = a.effects;
        const FalloutRequest& f = a.question.fallout;
        const FalloutContour& outer = e.falloutContours[kContourCount - 1];
        const FalloutContour& inner = e.falloutContours[0];
        // With several plumes each passage opens with the plume's title, so the sentence goes on
        // in lower case after the colon; a single plume needs no such heading.
        out +=
            answers.size() > 1 ? plumeTitleIn(a.question.scenario, e, u.units) + ": the" : std::string("The");
        out += " " + lowest + " contour reaches " + lengthWords(outer.downwindMiles, u.units) +
               " downwind and is " + lengthWords(outer.widthMiles, u.units) + " wide, the " + highest +
               " contour " + lengthWords(inner.downwindMiles, u.units) + ". ";
        if (f.rateFactor() != 1)
            out += "The labels give the rates times the " +
                   plume::factorsText(f.fissionFraction, f.terrainFactor) + ", the pattern's in brackets. ";
        // The arcs are worked out again from the effects and wind, because this text is made from
        // the answers and doesn't see the laid-out rows.
        const std::vector<plume::Isochrone> isochrones =
            plume::arrivalIsochrones(e, a.question.scenario.windMph);
        if (!isochrones.empty()) {
            out += "Dashed arcs mark where the fallout arrives";
            // Hours of 1, 6 and 12 come out as " 1, 6 and 12". The first is tested before the
            // last, so a single arc gets no "and".
            for (std::size_t i = 0; i < isochrones.size(); ++i)
                out += std::string(i == 0                       ? " "
                                   : i + 1 == isochrones.size() ? " and "
                                                                : ", ") +
                       plume::plainNumber(isochrones[i].hours);
            out += " hours after the burst. ";
        }
        if (f.timeHours)
            out +=
                "Under each label, the rate at " + plume::hoursAfterBurst(*f.timeHours) +
                " at the contour's downwind tip, not yet arrived where the fallout reaches the tip later. ";
        if (const std::optional<PointAnswer>& p = a.fallout.point) {
            out +=
                "A ring marks the " + std::string(kPointName) + ", " + placeWords(p->place, u.units) + ": ";
            const std::vector<std::string> lines = pointLines(a.question, *p, u);
            // Starts at 1 because the first line is the point's name, which the sentence has
            // already given.
            for (std::size_t k = 1; k < lines.size(); ++k) out += (k > 1 ? "; " : "") + lines[k];
            out += ". ";
        }
        if (judgeYield(a.question.scenario.yieldKt) == YieldVerdict::Warned) {
            // Trailing spaces are trimmed so that the full stop added below follows the last word
            // directly.
            std::string_view warning = kFusionWarning;
            while (warning.ends_with(' ')) warning.remove_suffix(1);
            out += std::string(warning) + ". ";
        }
    }
    return out +
           "The patterns are idealized, for overall planning (The Effects of Nuclear Weapons, 1977, "
           "§9.101): real fallout follows the winds aloft and the terrain, and only a dose-rate meter "
           "tells the real rate.";
}

}  // namespace

std::string plumeSvg(const std::vector<Answer>& answers, catalogue::Units units, const Caveats& caveats) {
    const SvgUnits u{units};
    std::vector<plume::PlumeScenario> plumes;
    // The order of the answers is kept, because the rows are paired with them by position further
    // down.
    for (const Answer& a : answers) plumes.push_back(pictured(a, u));
    const plume::PlumePicture pic = plume::layOutPlumes(plumes, u.picture());
    const std::string w = plume::plainNumber(pic.width), h = plume::plainNumber(pic.height);
    // The viewBox equals the width and height, so a layout unit is one pixel at the picture's
    // natural size. The aria-labelledby ids must match those of the title and the first desc
    // below; they give the picture its accessible name.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
        "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" role=\"img\" "
        "aria-labelledby=\"plume-title plume-desc\">\n";
    out += "<title id=\"plume-title\">" + xml::escaped(pic.title.text) + "</title>\n";
    out += "<desc id=\"plume-desc\">" + xml::escaped(plumeDescription(answers, u)) + "</desc>\n";
    // The provenance in a description of its own, out of the picture's
    // accessible name.
    out += "<desc id=\"kestravo-provenance\">" + xml::escaped(provenanceText(caveats)) + "</desc>\n";
    // The white ground has to be the first shape, or it would cover what was painted before it.
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out += textElement(pic.title, "class=\"title\"");
    for (const plume::Text& note : pic.notes) out += textElement(note, "class=\"note\"");
    out += textElement(pic.windLabel, "class=\"wind\"");
    out += line(pic.windArrow, "class=\"wind\" stroke=\"#000\" stroke-width=\"1.5\"");
    out += "<path class=\"wind\" d=\"" + pathData(pic.windArrowHead) + "\" fill=\"#000\"/>\n";
    // Row k is drawn with the figures of answer k, so the layout must give one row for each plume
    // handed to it, in the same order.
    for (std::size_t k = 0; k < pic.rows.size(); ++k) out += rowSvg(pic.rows[k], answers[k], u);
    // The upper bar first.
    const bool kmFirst = pic.kilometres.y < pic.miles.y;
    // A smaller y is higher up in SVG, so the two bars are written from top to bottom, whichever
    // unit the layout put above.
    out += scaleBar(kmFirst ? pic.kilometres : pic.miles);
    out += scaleBar(kmFirst ? pic.miles : pic.kilometres);
    out += legendSvg(pic.legend);
    out += "</svg>\n";
    return out;
}

std::string plumeSvg(const Scenario& scenario, const EffectsResult& effects) {
    // Wraps a bare scenario in an Answer with its other parts left at their defaults, in the
    // default units, so that both overloads share one drawing path.
    Answer answer;
    answer.question.scenario = scenario;
    answer.effects = effects;
    // The warning has to be set by hand, as no full answer was computed here, and before
    // caveatsOf() is called on the answer.
    answer.fusionWarned = judgeYield(scenario.yieldKt) == YieldVerdict::Warned;
    return plumeSvg({answer}, {}, caveatsOf(answer));
}

}  // namespace kestravo
