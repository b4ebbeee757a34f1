#include "plume/Layout.h"
#include "plume/FalloutPlace.h"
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
constexpr double kRowGap = 16;         // between the rows of a sweep
constexpr double kGzLabelReach = 20;   // the farthest "GZ" stands left of ground zero's marker
constexpr double kSubSize = 12;        // a label's lines after its first
constexpr double kLine = 15;           // from one line of a label to the next
constexpr double kIsochroneSize = 12;  // the least, in a picture kMinWidth wide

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

// Places labels side by side: each as near as it can be to the point it
// names, none closer than kLabelGap to the next, all within left and right
// when they fit. The labels come in the order of their points; gives the
// centre of each.
std::vector<double> packRow(const std::vector<double>& widths, const std::vector<double>& wanted, double left,
                            double right) {
    std::vector<double> starts;
    double edge = left;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        starts.push_back(std::max(wanted[i] - widths[i] / 2, edge));
        edge = starts[i] + widths[i] + kLabelGap;
    }
    edge = right;
    for (std::size_t i = widths.size(); i-- > 0;) {
        starts[i] = std::min(starts[i], edge - widths[i]);
        edge = starts[i] - kLabelGap;
    }
    std::vector<double> centres;
    for (std::size_t i = 0; i < widths.size(); ++i) centres.push_back(starts[i] + widths[i] / 2);
    return centres;
}

// A label of a row of labels: its lines, the first on top, and where its
// leader ends.
struct RowLabel {
    std::vector<Text*> lines;
    PlanePoint target;
    Segment* leader = nullptr;
    double width() const {
        double w = 0;
        for (const Text* t : lines) w = std::max(w, textWidth(t->text, t->size, t->bold));
        return w;
    }
};

// One row of labels above the plume (its labels' last lines on `baseline`)
// or below it (their first lines on it), packed along the width, each with
// its leader from its edge towards the plume to its target. Gives the width
// the picture needs for the row to fit.
double placeRow(std::vector<RowLabel>& labels, bool above, double baseline, double width) {
    std::stable_sort(labels.begin(), labels.end(),
                     [](const RowLabel& a, const RowLabel& b) { return a.target.x < b.target.x; });
    std::vector<double> widths, wanted;
    double needed = 2 * kMargin;
    for (const RowLabel& l : labels) {
        widths.push_back(l.width());
        wanted.push_back(l.target.x);
        needed += widths.back() + (widths.size() > 1 ? kLabelGap : 0);
    }
    const std::vector<double> centres = packRow(widths, wanted, kMargin, width - kMargin);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::vector<Text*>& lines = labels[i].lines;
        const std::size_t n = lines.size();
        for (std::size_t k = 0; k < n; ++k) {
            lines[k]->anchor = Anchor::Middle;
            lines[k]->x = centres[i];
            lines[k]->baseline = above ? baseline - double(n - 1 - k) * kLine : baseline + double(k) * kLine;
        }
        const double from = above ? lines.back()->box().bottom + 2 : lines.front()->box().top - 2;
        *labels[i].leader = {centres[i], from, labels[i].target.x, labels[i].target.y};
    }
    return needed;
}

// The topmost and the lowest point of a line.
PlanePoint highest(const std::vector<PlanePoint>& points) {
    return *std::min_element(points.begin(), points.end(),
                             [](const PlanePoint& a, const PlanePoint& b) { return a.y < b.y; });
}
PlanePoint lowest(const std::vector<PlanePoint>& points) {
    return *std::max_element(points.begin(), points.end(),
                             [](const PlanePoint& a, const PlanePoint& b) { return a.y < b.y; });
}

bool crossesLine(const std::vector<PlanePoint>& line, const Box& b) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (crosses({line[i].x, line[i].y, line[i + 1].x, line[i + 1].y}, b)) return true;
    return false;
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
// above, the plume with its isochrones and its mark, the labels below and
// the note beyond half the Earth. Gives the width the picture needs for the
// row's labels to fit side by side.
double layOutRow(PlumeRow& row, const PlumeScenario& plume, const PictureUnits& units, const Extent& extent,
                 double pxPerMile, double gzX, double top, double width) {
    const EffectsResult& effects = plume.effects;
    row.top = top;
    row.gzX = gzX;
    double firstBaseline = top + 30;
    if (!row.title.text.empty()) {
        row.title.baseline = top + 18;
        firstBaseline = row.title.baseline + 30;
    }
    const double halfHeight = std::max(4.0, extent.crosswind * pxPerMile);

    // How many lines the labels take on each side: a contour's label and its
    // rate at the time, the mark's label on its own side of the axis (on the
    // axis, the side whose labels are the narrower).
    const bool timed = std::any_of(plume.atTime.begin(), plume.atTime.end(),
                                   [](const std::string& t) { return !t.empty(); });
    std::size_t linesAbove = timed ? 2 : 1, linesBelow = linesAbove;
    bool markAbove = false;
    const bool markLabelled = plume.mark && !plume.markLines.empty();
    if (markLabelled) {
        if (plume.mark->y != 0) {
            markAbove = plume.mark->y > 0;
        } else {
            double widths[2] = {0, 0};
            for (int i = 0; i < kContourCount; ++i)
                widths[i % 2] += textWidth(contourLabel(i, plume.rateFactor(), units), kTextSize, true);
            markAbove = widths[0] <= widths[1];
        }
        std::size_t& lines = markAbove ? linesAbove : linesBelow;
        lines = std::max(lines, plume.markLines.size());
    }
    const double aboveBaseline = firstBaseline + double(linesAbove - 1) * kLine;
    row.gzY = aboveBaseline + 0.25 * kTextSize + kLeaderRoom + halfHeight;
    const double belowBaseline = row.gzY + halfHeight + kLeaderRoom + 0.8 * kTextSize;
    row.bottom = belowBaseline + double(linesBelow - 1) * kLine + 0.25 * kTextSize;

    std::vector<RowLabel> above, below;
    for (int i = 0; i < kContourCount; ++i) {
        const FalloutContour& c = effects.falloutContours[std::size_t(i)];
        ContourFigure& fig = row.contours[std::size_t(i)];
        for (const PlanePoint& p : contourOutline(c))
            fig.outline.push_back({gzX + p.x * pxPerMile, row.gzY - p.y * pxPerMile});
        fig.tipX = gzX + double(c.downwindMiles) * pxPerMile;
        fig.label.text = contourLabel(i, plume.rateFactor(), units);
        fig.label.bold = true;
        fig.atTime = {plume.atTime[std::size_t(i)], 0, 0, kSubSize, false, Anchor::Middle};
        // Alternate rows, the highest rate above: neighbours' tips lie close
        // together near ground zero, alternate ones far enough apart.
        fig.labelAbove = i % 2 == 0;
        RowLabel label{{&fig.label}, {fig.tipX, row.gzY}, &fig.leader};
        if (!fig.atTime.text.empty()) label.lines.push_back(&fig.atTime);
        (fig.labelAbove ? above : below).push_back(label);
    }
    if (plume.mark) {
        MarkFigure& m = row.mark.emplace();
        m.x = gzX + plume.mark->x * pxPerMile;
        m.y = row.gzY - plume.mark->y * pxPerMile;
        for (std::size_t k = 0; k < plume.markLines.size(); ++k)
            m.lines.push_back(
                {plume.markLines[k], 0, 0, k == 0 ? kTextSize : kSubSize, k == 0, Anchor::Middle});
        if (markLabelled) {
            RowLabel label{{}, {m.x, m.y}, &m.leader};
            for (Text& t : m.lines) label.lines.push_back(&t);
            (markAbove ? above : below).push_back(label);
        }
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

    // The isochrones' hours at least 12 px high when the picture is drawn
    // kMinWidth wide.
    const double isochroneSize =
        std::max(kIsochroneSize, std::ceil(2 * kIsochroneSize * width / kMinWidth) / 2);
    for (const Isochrone& iso : arrivalIsochrones(effects, plume.scenario.windMph)) {
        IsochroneFigure& f = row.isochrones.emplace_back();
        f.hours = iso.hours;
        f.radiusMiles = iso.radiusMiles;
        f.closed = iso.closed;
        for (const PlanePoint& p : iso.points)
            f.points.push_back({gzX + p.x * pxPerMile, row.gzY - p.y * pxPerMile});
        f.label = {plainNumber(iso.hours) + " h", 0, 0, isochroneSize, false, Anchor::Middle};
    }

    // Each isochrone's hours at the upper end of its arc, or else at the
    // lower, where no leader crosses them and they cover no other text nor
    // another arc; those that find no such place go into the rows of labels,
    // each with a leader to its end. The rows are packed again and every
    // place tried again, until none moves.
    const std::size_t count = row.isochrones.size();
    std::vector<int> inRow(count, 0);  // 0: at its arc; 1: above; -1: below
    double needed = 0;
    for (;;) {
        std::vector<RowLabel> a = above, b = below;
        for (std::size_t k = 0; k < count; ++k) {
            IsochroneFigure& f = row.isochrones[k];
            f.leader.reset();
            if (inRow[k] == 0) continue;
            f.leader.emplace();
            (inRow[k] > 0 ? a : b)
                .push_back({{&f.label}, inRow[k] > 0 ? highest(f.points) : lowest(f.points), &*f.leader});
        }
        needed = std::max(placeRow(a, true, aboveBaseline, width), placeRow(b, false, belowBaseline, width));
        std::vector<Box> taken{row.gzLabel.box()};
        if (!row.title.text.empty()) taken.push_back(row.title.box());
        if (row.mark) taken.push_back(row.mark->ring());
        std::vector<Segment> leaders;
        double widths[2] = {0, 0};
        for (const std::vector<RowLabel>* side : {&a, &b}) {
            for (const RowLabel& l : *side) {
                for (const Text* t : l.lines) taken.push_back(t->box());
                leaders.push_back(*l.leader);
                widths[side == &a ? 0 : 1] += l.width() + kLabelGap;
            }
        }
        bool moved = false;
        for (std::size_t k = 0; k < count; ++k) {
            if (inRow[k] != 0) continue;
            IsochroneFigure& f = row.isochrones[k];
            const PlanePoint up = highest(f.points), down = lowest(f.points);
            Text atTop = f.label, atBottom = f.label;
            atTop.x = up.x;
            atTop.baseline = up.y - 3 - 0.25 * f.label.size;
            atBottom.x = down.x;
            atBottom.baseline = down.y + 3 + 0.8 * f.label.size;
            bool placed = false;
            for (const Text& spot : {atTop, atBottom}) {
                const Box box = spot.box();
                bool clear =
                    box.top >= row.top && box.bottom <= row.bottom && box.left >= 0 && box.right <= width;
                for (const Box& t : taken) clear = clear && !overlap(box, t);
                for (const Segment& s : leaders) clear = clear && !crosses(s, box);
                for (std::size_t j = 0; j < count && clear; ++j)
                    clear = j == k || !crossesLine(row.isochrones[j].points, box);
                if (!clear) continue;
                f.label = spot;
                taken.push_back(box);
                placed = true;
                break;
            }
            if (placed) continue;
            inRow[k] = widths[0] <= widths[1] ? 1 : -1;
            widths[inRow[k] > 0 ? 0 : 1] += textWidth(f.label.text, f.label.size, false) + kLabelGap;
            moved = true;
        }
        if (!moved) break;
    }

    if (!row.beyondHalfEarth.text.empty()) {
        row.beyondHalfEarth.baseline = row.bottom + 20;
        row.bottom = row.beyondHalfEarth.baseline + 0.25 * kTextSize;
    }
    return needed;
}

std::string unitWords(const EffectsResult& effects) {
    const bool mega = effects.yieldUnitText.find("MEGA") != std::string::npos;
    std::string words = mega ? "megaton" : "kiloton";
    if (effects.displayYield != 1.0f) words += "s";
    return words;
}

// The colour legend, each swatch with its contour's name: at the right of
// the scale bars, its two rows on theirs, or under them where it is too
// wide for that (scaled rates), in as many columns as fit. Gives the lowest
// point it takes.
double layOutLegend(PlumePicture& pic, const std::array<std::string, kContourCount>& names, double barY,
                    double barsRight) {
    constexpr double kSwatch = 14, kSwatchGap = 5, kColumnGap = 14, kLegendSize = 12, kLegendLine = 22;
    double widest = 0;
    for (const std::string& name : names) widest = std::max(widest, textWidth(name, kLegendSize, false));
    const double column = kSwatch + kSwatchGap + widest + kColumnGap;
    int columns = 4;
    double left = pic.width - kMargin - columns * column + kColumnGap;
    double firstBaseline = barY + 4.5;
    if (left < barsRight + kColumnGap) {
        firstBaseline = barY + 2 * kLegendLine + 4.5;
        left = kMargin;
        while (columns > 1 && kMargin + columns * column - kColumnGap > pic.width - kMargin) columns /= 2;
    }
    double bottom = 0;
    for (int i = 0; i < kContourCount; ++i) {
        LegendEntry& e = pic.legend.emplace_back();
        e.contour = i;
        const double x = left + (i % columns) * column;
        const double baseline = firstBaseline + (i / columns) * kLegendLine;
        e.swatch = {x, baseline - 10, x + kSwatch, baseline + 1};
        e.label = {names[std::size_t(i)], x + kSwatch + kSwatchGap, baseline, kLegendSize, false,
                   Anchor::Start};
        bottom = std::max(bottom, e.label.box().bottom);
    }
    return bottom;
}

// Words joined by ", " into lines no wider than `first` for the first and
// `rest` for the others; a clause wider than its line stands alone on it.
std::vector<std::string> wrappedClauses(const std::vector<std::string>& clauses, double size, double first,
                                        double rest) {
    std::vector<std::string> lines;
    for (const std::string& clause : clauses) {
        if (!lines.empty()) {
            const std::string longer = lines.back() + ", " + clause;
            if (textWidth(longer, size, false) <= (lines.size() == 1 ? first : rest)) {
                lines.back() = longer;
                continue;
            }
            lines.back() += ",";
        }
        lines.push_back(clause);
    }
    return lines;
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
    std::vector<Text> all{title, windLabel, miles.label, kilometres.label};
    all.insert(all.end(), notes.begin(), notes.end());
    for (const PlumeRow& row : rows) {
        for (const Text* t : {&row.title, &row.gzLabel, &row.beyondHalfEarth})
            if (!t->text.empty()) all.push_back(*t);
        for (const ContourFigure& c : row.contours) {
            all.push_back(c.label);
            if (!c.atTime.text.empty()) all.push_back(c.atTime);
        }
        for (const IsochroneFigure& iso : row.isochrones) all.push_back(iso.label);
        if (row.mark) all.insert(all.end(), row.mark->lines.begin(), row.mark->lines.end());
    }
    for (const LegendEntry& e : legend) all.push_back(e.label);
    return all;
}

std::vector<Segment> PlumePicture::leaders() const {
    std::vector<Segment> all;
    for (const PlumeRow& row : rows) {
        for (const ContourFigure& c : row.contours) all.push_back(c.leader);
        for (const IsochroneFigure& iso : row.isochrones)
            if (iso.leader) all.push_back(*iso.leader);
        if (row.mark && !row.mark->lines.empty()) all.push_back(row.mark->leader);
    }
    return all;
}

std::string plainNumber(float value) { return fixedText(value, -1); }
std::string plainNumber(double value) { return fixedText(value, -1); }
std::string plainNumber(double value, int decimals) { return fixedText(value, decimals); }

std::string hoursAfterBurst(double hours) { return "H+" + plainNumber(hours) + " h"; }

namespace {

// Three significant digits, as the fallout page writes its rates; rounded
// up, never to a lower rate than the contour's.
std::string rateText(double rate) {
    const int decimals = std::max(0, 2 - int(std::floor(std::log10(rate))));
    const double step = std::pow(10.0, -decimals);
    std::string text = plainNumber(std::ceil(rate / step * (1 - 1e-12)) * step, decimals);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

std::string contourLabel(int contour, double rateFactor, const PictureUnits& units) {
    if (rateFactor == 1 && units.rateFactor == 1) return contourName(contour);
    const double pattern = kContourRates[contour] * units.rateFactor;
    const std::string rate = rateText(pattern * rateFactor) + " " + units.rateUnit;
    if (rateFactor == 1) return rate;
    return rate + " (pattern " +
           (units.rateFactor == 1 ? std::to_string(kContourRates[contour]) : rateText(pattern)) + ")";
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

PlumePicture layOutPlumes(const std::vector<PlumeScenario>& plumes, const PictureUnits& units) {
    const bool sweep = plumes.size() > 1;
    const PlumeScenario& first = plumes.front();
    const auto titleOf = [](const PlumeScenario& p) {
        return p.title.empty() ? plumeTitle(p.scenario, p.effects) : p.title;
    };
    // The factors that scale the labels' rates, and the time of the rates
    // under them: named once when every plume has the same, in each row's
    // title when they differ.
    const bool sameFactors = std::all_of(plumes.begin(), plumes.end(), [&](const PlumeScenario& p) {
        return p.fissionFraction == first.fissionFraction && p.terrainFactor == first.terrainFactor;
    });
    const bool sameTime = std::all_of(plumes.begin(), plumes.end(),
                                      [&](const PlumeScenario& p) { return p.timeHours == first.timeHours; });
    std::string rates = "H+1 dose rates";
    if (units.rateFactor != 1)
        rates += " in " + units.rateUnit + (units.rateNote.empty() ? "" : " (" + units.rateNote + ")");
    if (!sameFactors)
        rates += " times each plume's fission fraction and terrain factor (the pattern's in brackets)";
    else if (first.rateFactor() != 1)
        rates += " times the " + factorsText(first.fissionFraction, first.terrainFactor) +
                 " (the pattern's in brackets)";
    std::vector<std::string> clauses{
        rates, "idealized contours",
        sweep ? "every plume on the same scale" : "drawn to the scale of this plume"};
    if (!sameTime)
        clauses.push_back("under each label the rate at the tip at its plume's time");
    else if (first.timeHours)
        clauses.push_back("under each label the rate at " + hoursAfterBurst(*first.timeHours) +
                          " at the contour's downwind tip");

    // The legend names the rates the labels give, when every plume has the
    // same factors; the pattern's otherwise (each row's labels give theirs).
    std::array<std::string, kContourCount> legendNames;
    for (int i = 0; i < kContourCount; ++i)
        legendNames[std::size_t(i)] = contourLabel(i, sameFactors ? first.rateFactor() : 1, units);

    // The texts first: the picture is as wide as the widest, and as its rows
    // of labels need.
    const double windRoom = 46 + textWidth("wind", kTextSize, false) + kLabelGap;
    const std::string title =
        sweep ? "Early fallout of " + std::to_string(plumes.size()) + " plumes" : titleOf(first);
    double widest = textWidth(title, kTitleSize, true);
    for (std::size_t k = 0; k < clauses.size(); ++k)
        widest = std::max(widest, textWidth(clauses[k], kTextSize, false) + (k == 0 ? windRoom : 0));
    std::vector<Extent> extents;
    Extent all;
    for (const PlumeScenario& p : plumes) {
        if (sweep) {
            std::string rowTitle = titleOf(p);
            if (!sameFactors && p.rateFactor() != 1)
                rowTitle += ", " + factorsText(p.fissionFraction, p.terrainFactor);
            if (!sameTime && p.timeHours)
                rowTitle += ", rates under the labels at " + hoursAfterBurst(*p.timeHours);
            widest = std::max(widest, textWidth(rowTitle, kRowTitleSize, true));
        }
        widest = std::max(widest, textWidth(beyondHalfEarthText(p.effects), kTextSize, false));
        const Extent& e = extents.emplace_back(extentOf(p));
        all.upwind = std::max(all.upwind, e.upwind);
        all.reach = std::max(all.reach, e.reach);
    }
    double width = std::max(kMinWidth, std::ceil(widest + 2 * kMargin));

    // Laid out again, wider, while a row of labels does not fit.
    PlumePicture pic;
    for (int pass = 0;; ++pass) {
        pic = PlumePicture{};
        pic.width = width;
        pic.title = {title, kMargin, 34, kTitleSize, true, Anchor::Start};
        double y = 58;
        for (const std::string& line :
             wrappedClauses(clauses, kTextSize, width - 2 * kMargin - windRoom, width - 2 * kMargin)) {
            pic.notes.push_back({line, kMargin, y, kTextSize, false, Anchor::Start});
            y += 18;
        }
        pic.windLabel = {"wind", width - kMargin - 46, 58, kTextSize, false, Anchor::End};
        pic.windArrow = {width - kMargin - 40, 53.5, width - kMargin, 53.5};
        const Segment& a = pic.windArrow;
        pic.windArrowHead = {{a.x2, a.y2}, {a.x2 - 8, a.y2 - 4}, {a.x2 - 8, a.y2 + 4}};

        // The scale: the farthest upwind edge to the farthest reach
        // downwind, of every plume, spans the plot; ground zero is at the
        // same place in each row.
        const double plotLeft = kMargin + kPlotInset;
        const double plotWidth = width - 2 * (kMargin + kPlotInset);
        pic.pxPerMile = plotWidth / (all.upwind + all.reach);
        const double gzX = plotLeft + all.upwind * pic.pxPerMile;

        y -= 6;  // below the note
        double needed = 0;
        for (std::size_t k = 0; k < plumes.size(); ++k) {
            const PlumeScenario& p = plumes[k];
            PlumeRow& row = pic.rows.emplace_back();
            row.yieldKt = p.scenario.yieldKt;
            if (sweep) {
                row.title = {titleOf(p), kMargin, 0, kRowTitleSize, true, Anchor::Start};
                if (!sameFactors && p.rateFactor() != 1)
                    row.title.text += ", " + factorsText(p.fissionFraction, p.terrainFactor);
                if (!sameTime && p.timeHours)
                    row.title.text += ", rates under the labels at " + hoursAfterBurst(*p.timeHours);
            }
            row.beyondHalfEarth = {
                beyondHalfEarthText(p.effects), kMargin, 0, kTextSize, false, Anchor::Start};
            needed = std::max(needed, layOutRow(row, p, units, extents[k], pic.pxPerMile, gzX, y, width));
            y = row.bottom + (sweep ? kRowGap : 0);
        }
        if (needed > width && pass < 3) {
            width = std::ceil(needed);
            continue;
        }
        const double barY = pic.rows.back().bottom + 26;
        const double maxBar = kScaleShare * plotWidth;
        // The units asked for on the upper bar.
        const double milesY = units.metric ? barY + 22 : barY, kilometresY = units.metric ? barY : barY + 22;
        pic.miles = scaleBar(pic.pxPerMile, maxBar, "mi", kMargin, milesY);
        pic.kilometres = scaleBar(pic.pxPerMile / kKmPerMile, maxBar, "km", kMargin, kilometresY);
        const double barsRight = std::max(pic.miles.label.box().right, pic.kilometres.label.box().right);
        const double legendBottom = layOutLegend(pic, legendNames, barY, barsRight);
        pic.height = std::ceil(std::max(barY + 22 + 18, legendBottom + 12));
        return pic;
    }
}

}  // namespace kestravo::plume
