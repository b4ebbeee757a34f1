#include "formats/PlumeSvg.h"

#include "formats/FalloutPage.h"

#include <cmath>
#include <cstddef>

#include "plume/FalloutPlace.h"
#include "plume/Layout.h"
#include "plume/Sphere.h"
#include "formats/Figures.h"
#include "formats/Provenance.h"
#include "formats/Xml.h"

namespace kestravo {

namespace {

using plume::Anchor;

// A coordinate: two decimals, whatever the locale.
std::string at(double value) { return plume::plainNumber(value, 2); }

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
    for (const double x : {bar.x, bar.x + bar.lengthPx / 2, bar.x + bar.lengthPx})
        out += line({x, bar.y - 4, x, bar.y + 4}, "stroke=\"#000\" stroke-width=\"1\"");
    return out + textElement(bar.label, "class=\"scale-label\"");
}

// A point of the plume's plane on the row's picture.
plume::PlanePoint onRow(const plume::PlumeRow& row, double pxPerMile, plume::PlanePoint p) {
    return {row.gzX + p.x * pxPerMile, row.gzY - p.y * pxPerMile};
}

// The arrival isochrones, dashed, each with its hours at its upper end where
// that stays clear of the last label written.
std::string isochronesSvg(const plume::PlumeRow& row, double pxPerMile, const Scenario& scenario,
                          const EffectsResult& effects) {
    std::string out =
        "<g class=\"isochrones\" fill=\"none\" stroke=\"#08519c\" stroke-width=\"1\" "
        "stroke-dasharray=\"4 3\">\n";
    std::string labels;
    double lastLabelX = -1e9;
    for (const plume::Isochrone& iso : plume::arrivalIsochrones(effects, scenario.windMph)) {
        std::vector<plume::PlanePoint> onPicture;
        for (const plume::PlanePoint& p : iso.points) onPicture.push_back(onRow(row, pxPerMile, p));
        std::string d = pathData(onPicture);
        if (!iso.closed) d.resize(d.size() - 2);  // an open arc: no closing " Z"
        const std::string hours = plume::plainNumber(iso.hours);
        out += "<path class=\"isochrone\" data-arrival-h=\"" + hours + "\" data-radius-miles=\"" +
               plume::plainNumber(iso.radiusMiles) + "\" d=\"" + d + "\"><title>fallout arrives " + hours +
               " h after the burst</title></path>\n";
        const plume::PlanePoint top = onPicture.back();
        if (top.x - lastLabelX < 24) continue;
        lastLabelX = top.x;
        plume::Text label{hours + " h", top.x, top.y - 3, 10, false, Anchor::Middle};
        labels +=
            textElement(label, "class=\"isochrone-label\" data-arrival-h=\"" + hours + "\" fill=\"#08519c\"");
    }
    return out + "</g>\n" + labels;
}

// The point: a ring on the drawing, with its figures as data.
std::string pointSvg(const plume::PlumeRow& row, double pxPerMile, const PointMark& point) {
    const plume::PlanePoint p = onRow(row, pxPerMile, point.place.plane());
    return "<circle class=\"point\" data-downwind-miles=\"" + plume::plainNumber(point.place.downwindMiles) +
           "\" data-crosswind-miles=\"" + plume::plainNumber(point.place.crosswindMiles) + "\" cx=\"" +
           at(p.x) + "\" cy=\"" + at(p.y) +
           "\" r=\"4\" fill=\"#ffffff\" stroke=\"#000\" stroke-width=\"1.5\"><title>" +
           xml::escaped(point.properties) + "</title></circle>\n";
}

// One plume's row: its contours, outermost first so each inner one is drawn
// over the ones around it, their labels, ground zero and the notes.
std::string rowSvg(const plume::PlumeRow& row, double pxPerMile, const plume::PlumeScenario& plume,
                   const std::optional<PointMark>& point) {
    const EffectsResult& effects = plume.effects;
    std::string out = "<g class=\"plume\" data-yield-kt=\"" + plume::plainNumber(row.yieldKt) + "\">\n";
    if (!row.title.text.empty()) out += textElement(row.title, "class=\"plume-title\"");
    out += "<g class=\"contours\" stroke=\"#3c3c3c\" stroke-width=\"0.6\" stroke-linejoin=\"round\">\n";
    for (int i = kContourCount - 1; i >= 0; --i) {
        const plume::ContourFigure& fig = row.contours[std::size_t(i)];
        const FalloutContour& c = effects.falloutContours[std::size_t(i)];
        std::string figures;
        for (const NamedFigure& f : contourFigures(c))
            figures += " data-" + hyphenated(f.name) + "=\"" + plume::plainNumber(f.value) + "\"";
        out += "<path class=\"contour\" data-rate=\"" + std::to_string(kContourRates[i]) + "\"" + figures +
               " fill=\"" + plume::kContourFills[i] + "\" d=\"" + pathData(fig.outline) + "\"/>\n";
    }
    out += "</g>\n";
    out += isochronesSvg(row, pxPerMile, plume.scenario, effects);

    out += "<g class=\"labels\">\n";
    for (int i = 0; i < kContourCount; ++i) {
        const plume::ContourFigure& fig = row.contours[std::size_t(i)];
        const std::string rate = "data-rate=\"" + std::to_string(kContourRates[i]) + "\"";
        out += line(fig.leader, "class=\"leader\" " + rate + " stroke=\"#000\" stroke-width=\"0.8\"");
        out += textElement(fig.label, "class=\"contour-label\" " + rate);
    }
    out += "</g>\n";

    for (const plume::Segment& arm : row.gzArms) out += line(arm, "stroke=\"#000\" stroke-width=\"1\"");
    out += "<circle class=\"ground-zero\" cx=\"" + at(row.gzX) + "\" cy=\"" + at(row.gzY) + "\" r=\"" +
           plume::plainNumber(row.gzRingRadius) + "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1\"/>\n";
    out += textElement(row.gzLabel, "class=\"gz-label\"");
    if (point) out += pointSvg(row, pxPerMile, *point);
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
        out += textElement(e.label, "class=\"legend-label\" " + rate + " stroke=\"none\"");
    }
    return out + "</g>\n";
}

// What the drawing shows, for those who cannot see it: each plume's reach,
// the isochrones and the point, and what the figures are worth.
std::string plumeDescription(const std::vector<plume::PlumeScenario>& plumes,
                             const std::vector<std::optional<PointMark>>& points) {
    std::string out =
        "Idealized H+1 dose-rate contours of the early fallout, 1 to 3000 R/HR, drawn to scale "
        "with the wind blowing to the right";
    out += plumes.size() == 1 ? ". "
                              : ", " + std::to_string(plumes.size()) + " plumes one per row on one scale. ";
    for (std::size_t k = 0; k < plumes.size(); ++k) {
        const EffectsResult& e = plumes[k].effects;
        const FalloutContour& outer = e.falloutContours[kContourCount - 1];
        const FalloutContour& inner = e.falloutContours[0];
        out += plumes.size() > 1 ? plume::plumeTitle(plumes[k].scenario, e) + ": the" : std::string("The");
        out += " 1 R/HR contour reaches " + falloutFigureText(outer.downwindMiles) +
               " miles downwind and is " + falloutFigureText(outer.widthMiles) +
               " miles wide, the 3000 R/HR contour " + falloutFigureText(inner.downwindMiles) + " miles. ";
        const std::vector<plume::Isochrone> isochrones =
            plume::arrivalIsochrones(e, plumes[k].scenario.windMph);
        if (!isochrones.empty()) {
            out += "Dashed arcs mark where the fallout arrives";
            for (std::size_t i = 0; i < isochrones.size(); ++i)
                out += std::string(i == 0                       ? " "
                                   : i + 1 == isochrones.size() ? " and "
                                                                : ", ") +
                       plume::plainNumber(isochrones[i].hours);
            out += " hours after the burst. ";
        }
        if (k < points.size() && points[k]) {
            const plume::PlumePoint& p = points[k]->place;
            const auto miles = [](double m) {
                return falloutFigureText(std::fabs(m)) + (std::fabs(m) == 1 ? " mile " : " miles ");
            };
            out += "A ring marks the point " + miles(p.downwindMiles) +
                   (p.downwindMiles < 0 ? "upwind" : "downwind") + " and " + miles(p.crosswindMiles) +
                   (p.crosswindMiles < 0 ? "left" : "right") + " of the axis. ";
        }
        if (judgeYield(plumes[k].scenario.yieldKt) == YieldVerdict::Warned) {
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

std::string plumeSvg(const std::vector<plume::PlumeScenario>& plumes,
                     const std::vector<std::optional<PointMark>>& points, const Caveats& caveats) {
    const plume::PlumePicture pic = plume::layOutPlumes(plumes);
    const std::string w = plume::plainNumber(pic.width), h = plume::plainNumber(pic.height);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
        "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" role=\"img\" "
        "aria-labelledby=\"plume-title plume-desc\">\n";
    out += "<title id=\"plume-title\">" + xml::escaped(pic.title.text) + "</title>\n";
    out += "<desc id=\"plume-desc\">" + xml::escaped(plumeDescription(plumes, points)) + "</desc>\n";
    // The provenance in a description of its own, out of the picture's
    // accessible name.
    out += "<desc id=\"kestravo-provenance\">" + xml::escaped(provenanceText(caveats)) + "</desc>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out += textElement(pic.title, "class=\"title\"");
    out += textElement(pic.note, "class=\"note\"");
    out += textElement(pic.windLabel, "class=\"wind\"");
    out += line(pic.windArrow, "class=\"wind\" stroke=\"#000\" stroke-width=\"1.5\"");
    out += "<path class=\"wind\" d=\"" + pathData(pic.windArrowHead) + "\" fill=\"#000\"/>\n";
    for (std::size_t k = 0; k < pic.rows.size(); ++k)
        out += rowSvg(pic.rows[k], pic.pxPerMile, plumes[k], k < points.size() ? points[k] : std::nullopt);
    out += scaleBar(pic.miles);
    out += scaleBar(pic.kilometres);
    out += legendSvg(pic.legend);
    out += "</svg>\n";
    return out;
}

std::string plumeSvg(const Scenario& scenario, const EffectsResult& effects,
                     const std::optional<PointMark>& point) {
    Answer answer;
    answer.question.scenario = scenario;
    answer.effects = effects;
    answer.fusionWarned = judgeYield(scenario.yieldKt) == YieldVerdict::Warned;
    return plumeSvg({{scenario, effects, marked(point)}}, {point}, caveatsOf(answer));
}

}  // namespace kestravo
