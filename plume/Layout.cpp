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

std::string unitWords(const EffectsResult& effects) {
    const bool mega = effects.yieldUnitText.find("MEGA") != std::string::npos;
    std::string words = mega ? "megaton" : "kiloton";
    if (effects.displayYield != 1.0f) words += "s";
    return words;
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
    std::vector<Text> all{title, note, windLabel, gzLabel, miles.label, kilometres.label};
    for (const ContourFigure& c : contours) all.push_back(c.label);
    return all;
}

std::string plainNumber(float value) { return fixedText(value, -1); }
std::string plainNumber(double value) { return fixedText(value, -1); }
std::string plainNumber(double value, int decimals) { return fixedText(value, decimals); }

std::string plumeTitle(const Scenario& scenario, const EffectsResult& effects) {
    return "Early fallout from " + plainNumber(effects.displayYield) + " " + unitWords(effects) +
           " with a windspeed of " + plainNumber(scenario.windMph) + " miles per hour";
}

PlumePicture layOutPlume(const Scenario& scenario, const EffectsResult& effects) {
    PlumePicture pic;
    pic.title.text = plumeTitle(scenario, effects);
    pic.title.size = kTitleSize;
    pic.title.bold = true;
    pic.title.x = kMargin;
    pic.title.baseline = 34;
    // Wide enough for the whole title, whatever its figures.
    pic.width = std::max(kMinWidth, std::ceil(textWidth(pic.title.text, kTitleSize, true) + 2 * kMargin));

    pic.note.text = "H+1 dose rates, idealized contours";
    pic.note.x = kMargin;
    pic.note.baseline = 58;
    pic.windLabel.text = "wind";
    pic.windLabel.anchor = Anchor::End;
    pic.windLabel.x = pic.width - kMargin - 46;
    pic.windLabel.baseline = 58;
    pic.windArrow = {pic.width - kMargin - 40, 53.5, pic.width - kMargin, 53.5};
    const Segment& a = pic.windArrow;
    pic.windArrowHead = {{a.x2, a.y2}, {a.x2 - 8, a.y2 - 4}, {a.x2 - 8, a.y2 + 4}};

    // The scale: the 1 R/HR contour, from the upwind edge of the widest
    // circle to its downwind tip, spans the plot.
    double upwind = 0, crosswind = 0, reachMiles = 0;
    for (const FalloutContour& c : effects.falloutContours) {
        upwind = std::max(upwind, double(c.gzWidthMiles) / 2);
        crosswind = std::max({crosswind, double(c.gzWidthMiles) / 2, double(c.widthMiles) / 2});
        reachMiles = std::max(reachMiles, double(c.downwindMiles));
    }
    const double plotLeft = kMargin + kPlotInset;
    const double plotWidth = pic.width - 2 * (kMargin + kPlotInset);
    pic.pxPerMile = plotWidth / (upwind + reachMiles);
    pic.gzX = plotLeft + upwind * pic.pxPerMile;
    const double halfHeight = std::max(4.0, crosswind * pic.pxPerMile);

    const double topRow = 100;
    const double topRowBottom = topRow + 0.25 * kTextSize;
    pic.gzY = topRowBottom + kLeaderRoom + halfHeight;
    const double bottomRow = pic.gzY + halfHeight + kLeaderRoom + 0.8 * kTextSize;

    std::vector<Text*> above, below;
    std::vector<double> wantedAbove, wantedBelow;
    for (int i = 0; i < kContourCount; ++i) {
        const FalloutContour& c = effects.falloutContours[std::size_t(i)];
        ContourFigure& fig = pic.contours[std::size_t(i)];
        for (const PlanePoint& p : contourOutline(c))
            fig.outline.push_back({pic.gzX + p.x * pic.pxPerMile, pic.gzY - p.y * pic.pxPerMile});
        fig.tipX = pic.gzX + double(c.downwindMiles) * pic.pxPerMile;
        fig.label.text = contourName(i);
        fig.label.bold = true;
        // Alternate rows, the highest rate above: neighbours' tips lie close
        // together near ground zero, alternate ones far enough apart.
        fig.labelAbove = i % 2 == 0;
        fig.label.baseline = fig.labelAbove ? topRow : bottomRow;
        (fig.labelAbove ? above : below).push_back(&fig.label);
        (fig.labelAbove ? wantedAbove : wantedBelow).push_back(fig.tipX);
    }
    packRow(above, wantedAbove, kMargin, pic.width - kMargin);
    packRow(below, wantedBelow, kMargin, pic.width - kMargin);
    for (ContourFigure& fig : pic.contours) {
        const Box b = fig.label.box();
        fig.leader = {fig.label.x, fig.labelAbove ? b.bottom + 2 : b.top - 2, fig.tipX, pic.gzY};
    }

    pic.gzRingRadius = 2.5;
    for (const double dx : {-1.0, 1.0}) {
        pic.gzArms.push_back({pic.gzX + 3.5 * dx, pic.gzY, pic.gzX + 7 * dx, pic.gzY});
        pic.gzArms.push_back({pic.gzX, pic.gzY + 3.5 * dx, pic.gzX, pic.gzY + 7 * dx});
    }
    pic.gzLabel.text = "GZ";
    pic.gzLabel.anchor = Anchor::End;
    pic.gzLabel.x = pic.gzX - upwind * pic.pxPerMile - 6;
    pic.gzLabel.baseline = pic.gzY + 4.5;

    const double barY = bottomRow + 0.25 * kTextSize + 26;
    const double maxBar = kScaleShare * plotWidth;
    pic.miles = scaleBar(pic.pxPerMile, maxBar, "mi", kMargin, barY);
    pic.kilometres = scaleBar(pic.pxPerMile / kKmPerMile, maxBar, "km", kMargin, barY + 22);
    pic.height = std::ceil(barY + 22 + 18);
    return pic;
}

}  // namespace kestravo::plume
