#include "plume/Layout.h"
#include "plume/Sphere.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace kestravo::plume {

namespace {

// Picture sizes, in picture units (pixels at 96 dpi).
constexpr double kMinWidth = 960;
constexpr double kMargin = 24;
constexpr double kPlotInset = 30;  // room left of the plot for "GZ", right of it for the last label
constexpr double kTitleSize = 20;
constexpr double kTextSize = 13;
constexpr double kLabelGap = 8;      // least room between two labels of a row
constexpr double kLeaderRoom = 24;   // between a label row and the plume
constexpr double kScaleShare = 0.3;  // the longest a scale bar may be, as a share of the plot
constexpr double kRowTitleSize = 15;
constexpr double kRowGap = 16;        // between the rows of a sweep
constexpr double kGzLabelReach = 20;  // the farthest "GZ" stands left of ground zero's marker

// Advances of the printable ASCII characters in the DejaVu Sans face, in
// 1/2048 of the font size.
constexpr int kAdvance[95] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716,
};

// Fixed notation: the shortest that reads back as the same value, or with
// `decimals` digits after the point.
template <typename Float>
std::string fixedText(Float value, int decimals) {
    char text[400];
    const auto [end, error] =
        decimals < 0 ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                     : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc{}) return "?";
    return std::string(text, end);
}

// The largest of 1, 2 and 5 times a power of ten that is at most `limit`.
double roundLength(double limit) {
    const double power = std::pow(10.0, std::floor(std::log10(limit)));
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= limit) return step * power;
    return power;
}

ScaleBar scaleBar(double pxPerUnit, double maxPx, const char* unit, double x, double y) {
    ScaleBar bar;
    // Rounded through its decimal text, so 0.2 is 0.2 and not 0.2000000000000000111.
    bar.length = std::stod(plainNumber(roundLength(maxPx / pxPerUnit)));
    bar.unit = unit;
    bar.x = x;
    bar.y = y;
    bar.lengthPx = bar.length * pxPerUnit;
    bar.label.text = plainNumber(bar.length) + " " + unit;
    bar.label.x = x + bar.lengthPx + 8;
    bar.label.baseline = y + 4.5;
    return bar;
}

// Places the labels of one row side by side: each as near as it can be to
// the point it names, none closer than kLabelGap to the next, all within the
// picture. The labels come in the order of their points.
void packRow(std::vector<Text*> row, const std::vector<double>& wanted, double left, double right) {
    std::vector<double> widths, starts;
    for (const Text* t : row) widths.push_back(textWidth(t->text, t->size, t->bold));
    double edge = left;
    for (std::size_t i = 0; i < row.size(); ++i) {
        starts.push_back(std::max(wanted[i] - widths[i] / 2, edge));
        edge = starts[i] + widths[i] + kLabelGap;
    }
    edge = right;
    for (std::size_t i = row.size(); i-- > 0;) {
        starts[i] = std::min(starts[i], edge - widths[i]);
        edge = starts[i] - kLabelGap;
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i]->anchor = Anchor::Middle;
        row[i]->x = starts[i] + widths[i] / 2;
    }
}

// The room a plume takes around ground zero, in miles. The circles count
// downwind too: at the smallest yields they reach past the tips.
struct Extent {
    double upwind = 0, crosswind = 0, reach = 0;
};

Extent extentOf(const PlumeScenario& plume) {
    Extent e;
    for (const FalloutContour& c : plume.effects.falloutContours) {
        const double radius = double(c.gzWidthMiles) / 2;
        e.upwind = std::max(e.upwind, radius);
        e.crosswind = std::max({e.crosswind, radius, double(c.widthMiles) / 2});
        e.reach = std::max({e.reach, double(c.downwindMiles), radius});
    }
    if (const std::optional<PlanePoint>& m = plume.mark) {
        e.upwind = std::max(e.upwind, -m->x);
        e.crosswind = std::max(e.crosswind, std::fabs(m->y));
        e.reach = std::max(e.reach, m->x);
    }
    return e;
}

// What the row says when contours reach farther than the map carries them
// (just short of the antipode): the plane draws them whole, the map cuts
// them. Empty when none does.
std::string beyondHalfEarthText(const EffectsResult& effects) {
    std::string names;
    for (int i = kContourCount - 1; i >= 0; --i) {
        if (double(effects.falloutContours[std::size_t(i)].downwindMiles) <= mapLimitMiles()) continue;
        names += (names.empty() ? "" : ", ") + contourName(i);
    }
    if (names.empty()) return "";
    return names + " past the map's cut near the antipode (" + plainNumber(mapLimitMiles(), 0) +
           " miles): drawn whole here, cut on the map";
}

// Places one plume's row from `top` down: its title in a sweep, the labels
// above, the plume, the labels below and the note beyond half the Earth.
void layOutRow(PlumeRow& row, const EffectsResult& effects, double rateFactor, const Extent& extent,
               double pxPerMile, double gzX, double top, double width) {
    row.top = top;
    row.gzX = gzX;
    double topRow = top + 30;
    if (!row.title.text.empty()) {
        row.title.baseline = top + 18;
        topRow = row.title.baseline + 30;
    }
    const double halfHeight = std::max(4.0, extent.crosswind * pxPerMile);
    row.gzY = topRow + 0.25 * kTextSize + kLeaderRoom + halfHeight;
    const double bottomRow = row.gzY + halfHeight + kLeaderRoom + 0.8 * kTextSize;
    row.bottom = bottomRow + 0.25 * kTextSize;

    std::vector<Text*> above, below;
    std::vector<double> wantedAbove, wantedBelow;
    for (int i = 0; i < kContourCount; ++i) {
        const FalloutContour& c = effects.falloutContours[std::size_t(i)];
        ContourFigure& fig = row.contours[std::size_t(i)];
        for (const PlanePoint& p : contourOutline(c))
            fig.outline.push_back({gzX + p.x * pxPerMile, row.gzY - p.y * pxPerMile});
        fig.tipX = gzX + double(c.downwindMiles) * pxPerMile;
        fig.label.text = contourLabel(i, rateFactor);
        fig.label.bold = true;
        // Alternate rows, the highest rate above: neighbours' tips lie close
        // together near ground zero, alternate ones far enough apart.
        fig.labelAbove = i % 2 == 0;
        fig.label.baseline = fig.labelAbove ? topRow : bottomRow;
        (fig.labelAbove ? above : below).push_back(&fig.label);
        (fig.labelAbove ? wantedAbove : wantedBelow).push_back(fig.tipX);
    }
    packRow(above, wantedAbove, kMargin, width - kMargin);
    packRow(below, wantedBelow, kMargin, width - kMargin);
    for (ContourFigure& fig : row.contours) {
        const Box b = fig.label.box();
        fig.leader = {fig.label.x, fig.labelAbove ? b.bottom + 2 : b.top - 2, fig.tipX, row.gzY};
    }

    row.gzRingRadius = 2.5;
    for (const double dx : {-1.0, 1.0}) {
        row.gzArms.push_back({gzX + 3.5 * dx, row.gzY, gzX + 7 * dx, row.gzY});
        row.gzArms.push_back({gzX, row.gzY + 3.5 * dx, gzX, row.gzY + 7 * dx});
    }
    // Left of the circles around ground zero, or of its marker where the
    // circles are wide (at the smallest yields).
    row.gzLabel.text = "GZ";
    row.gzLabel.anchor = Anchor::End;
    row.gzLabel.x = gzX - std::min(extent.upwind * pxPerMile, kGzLabelReach) - 6;
    row.gzLabel.baseline = row.gzY + 4.5;

    if (!row.beyondHalfEarth.text.empty()) {
        row.beyondHalfEarth.baseline = row.bottom + 20;
        row.bottom = row.beyondHalfEarth.baseline + 0.25 * kTextSize;
    }
}

std::string unitWords(const EffectsResult& effects) {
    const bool mega = effects.yieldUnitText.find("MEGA") != std::string::npos;
    std::string words = mega ? "megaton" : "kiloton";
    if (effects.displayYield != 1.0f) words += "s";
    return words;
}

// The colour legend at the right of the scale bars, its two rows on theirs.
void layOutLegend(PlumePicture& pic, double barY) {
    constexpr double kSwatch = 14, kSwatchGap = 5, kColumnGap = 14, kLegendSize = 12;
    constexpr int kColumns = 4;
    double widest = 0;
    for (int i = 0; i < kContourCount; ++i)
        widest = std::max(widest, textWidth(contourName(i), kLegendSize, false));
    const double column = kSwatch + kSwatchGap + widest + kColumnGap;
    const double left = pic.width - kMargin - kColumns * column + kColumnGap;
    for (int i = 0; i < kContourCount; ++i) {
        LegendEntry& e = pic.legend.emplace_back();
        e.contour = i;
        const double x = left + (i % kColumns) * column;
        const double baseline = barY + 4.5 + (i / kColumns) * 22;
        e.swatch = {x, baseline - 10, x + kSwatch, baseline + 1};
        e.label = {contourName(i), x + kSwatch + kSwatchGap, baseline, kLegendSize, false, Anchor::Start};
    }
}

}  // namespace

bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

double textWidth(std::string_view text, double size, bool bold) {
    double units = 0;
    for (const char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        units += (c >= 32 && c < 127) ? kAdvance[c - 32] : 2048;
    }
    // Bold runs about a tenth wider; a further margin covers the faces that
    // stand in where DejaVu Sans is missing.
    return units / 2048.0 * size * (bold ? 1.12 : 1.0) * 1.06;
}

Box Text::box() const {
    const double w = textWidth(text, size, bold);
    const double left = anchor == Anchor::Start ? x : anchor == Anchor::Middle ? x - w / 2 : x - w;
    return {left, baseline - 0.8 * size, left + w, baseline + 0.25 * size};
}

bool crosses(const Segment& s, const Box& b) {
    // Liang-Barsky clipping of the segment against the open box.
    double t0 = 0, t1 = 1;
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x1 - b.left, b.right - s.x1, s.y1 - b.top, b.bottom - s.y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] <= 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 < t1;
}

std::vector<Text> PlumePicture::texts() const {
    std::vector<Text> all{title, note, windLabel, miles.label, kilometres.label};
    for (const PlumeRow& row : rows) {
        for (const Text* t : {&row.title, &row.gzLabel, &row.beyondHalfEarth})
            if (!t->text.empty()) all.push_back(*t);
        for (const ContourFigure& c : row.contours) all.push_back(c.label);
    }
    for (const LegendEntry& e : legend) all.push_back(e.label);
    return all;
}

std::string plainNumber(float value) { return fixedText(value, -1); }
std::string plainNumber(double value) { return fixedText(value, -1); }
std::string plainNumber(double value, int decimals) { return fixedText(value, decimals); }

std::string contourLabel(int contour, double rateFactor) {
    if (rateFactor == 1) return contourName(contour);
    // Three significant digits, as the fallout page writes its rates.
    // Rounded up, never to a lower rate than the contour's.
    const double rate = kContourRates[contour] * rateFactor;
    const int decimals = std::max(0, 2 - int(std::floor(std::log10(rate))));
    const double step = std::pow(10.0, -decimals);
    std::string text = plainNumber(std::ceil(rate / step * (1 - 1e-12)) * step, decimals);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text + " R/HR (pattern " + std::to_string(kContourRates[contour]) + ")";
}

std::string factorsText(double fissionFraction, double terrainFactor) {
    return "fission fraction " + plainNumber(fissionFraction) + ", terrain factor " +
           plainNumber(terrainFactor);
}

std::string plumeTitle(const Scenario& scenario, const EffectsResult& effects) {
    return "Early fallout from " + plainNumber(effects.displayYield) + " " + unitWords(effects) +
           " with a windspeed of " + plainNumber(scenario.windMph) + " miles per hour";
}

PlumePicture layOutPlume(const Scenario& scenario, const EffectsResult& effects) {
    return layOutPlumes({{scenario, effects}});
}

PlumePicture layOutPlumes(const std::vector<PlumeScenario>& plumes) {
    PlumePicture pic;
    const bool sweep = plumes.size() > 1;
    pic.title.text = sweep ? "Early fallout of " + std::to_string(plumes.size()) + " plumes"
                           : plumeTitle(plumes.front().scenario, plumes.front().effects);
    pic.title.size = kTitleSize;
    pic.title.bold = true;
    pic.title.x = kMargin;
    pic.title.baseline = 34;
    // The factors that scale the labels' rates: named once when every plume
    // has the same, in each row's title when they differ.
    const PlumeScenario& first = plumes.front();
    const bool sameFactors = std::all_of(plumes.begin(), plumes.end(), [&](const PlumeScenario& p) {
        return p.fissionFraction == first.fissionFraction && p.terrainFactor == first.terrainFactor;
    });
    std::string rates = "H+1 dose rates";
    if (!sameFactors)
        rates += " times each plume's fission fraction and terrain factor (the pattern's in brackets)";
    else if (first.rateFactor() != 1)
        rates += " times the " + factorsText(first.fissionFraction, first.terrainFactor) +
                 " (the pattern's in brackets)";
    pic.note.text = rates + (sweep ? ", idealized contours, every plume on the same scale"
                                   : ", idealized contours, drawn to the scale of this plume");
    pic.note.x = kMargin;
    pic.note.baseline = 58;

    // The texts of each row first: the picture is as wide as the widest.
    double widest =
        std::max(textWidth(pic.title.text, kTitleSize, true), textWidth(pic.note.text, kTextSize, false));
    std::vector<Extent> extents;
    Extent all;
    for (const PlumeScenario& p : plumes) {
        PlumeRow& row = pic.rows.emplace_back();
        row.yieldKt = p.scenario.yieldKt;
        if (sweep) {
            row.title.text = plumeTitle(p.scenario, p.effects);
            if (!sameFactors && p.rateFactor() != 1)
                row.title.text += ", " + factorsText(p.fissionFraction, p.terrainFactor);
            row.title.size = kRowTitleSize;
            row.title.bold = true;
            row.title.x = kMargin;
            widest = std::max(widest, textWidth(row.title.text, kRowTitleSize, true));
        }
        row.beyondHalfEarth.text = beyondHalfEarthText(p.effects);
        row.beyondHalfEarth.x = kMargin;
        widest = std::max(widest, textWidth(row.beyondHalfEarth.text, kTextSize, false));
        const Extent& e = extents.emplace_back(extentOf(p));
        all.upwind = std::max(all.upwind, e.upwind);
        all.reach = std::max(all.reach, e.reach);
    }
    pic.width = std::max(kMinWidth, std::ceil(widest + 2 * kMargin));

    pic.windLabel.text = "wind";
    pic.windLabel.anchor = Anchor::End;
    pic.windLabel.x = pic.width - kMargin - 46;
    pic.windLabel.baseline = 58;
    pic.windArrow = {pic.width - kMargin - 40, 53.5, pic.width - kMargin, 53.5};
    const Segment& a = pic.windArrow;
    pic.windArrowHead = {{a.x2, a.y2}, {a.x2 - 8, a.y2 - 4}, {a.x2 - 8, a.y2 + 4}};

    // The scale: the farthest upwind edge to the farthest reach downwind, of
    // every plume, spans the plot; ground zero is at the same place in each
    // row.
    const double plotLeft = kMargin + kPlotInset;
    const double plotWidth = pic.width - 2 * (kMargin + kPlotInset);
    pic.pxPerMile = plotWidth / (all.upwind + all.reach);
    const double gzX = plotLeft + all.upwind * pic.pxPerMile;

    double y = 70;  // below the note
    for (std::size_t k = 0; k < plumes.size(); ++k) {
        layOutRow(pic.rows[k], plumes[k].effects, plumes[k].rateFactor(), extents[k], pic.pxPerMile, gzX, y,
                  pic.width);
        y = pic.rows[k].bottom + (sweep ? kRowGap : 0);
    }
    const double barY = pic.rows.back().bottom + 26;
    const double maxBar = kScaleShare * plotWidth;
    pic.miles = scaleBar(pic.pxPerMile, maxBar, "mi", kMargin, barY);
    pic.kilometres = scaleBar(pic.pxPerMile / kKmPerMile, maxBar, "km", kMargin, barY + 22);
    pic.height = std::ceil(barY + 22 + 18);
    layOutLegend(pic, barY);
    return pic;
}

}  // namespace kestravo::plume
