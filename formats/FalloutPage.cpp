/*
 * Turns a computed fallout answer into text, from single phrases up to the whole page. A reading
 * first becomes a Shown, which keeps the number for sorting beside its text and flags. From there
 * cellOf writes it with signs for a table and wordsOf writes it in words for the point's block,
 * after which columns are aligned and lines wrapped. Marks is passed along and changed on the way:
 * writing table cells switches its flags on, so the legend has to be written after the tables.
 */
#include "formats/FalloutPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "formats/Figures.h"
#include "formats/Provenance.h"
#include "plume/Layout.h"
#include "request/Catalogue.h"

namespace kestravo {

namespace {

using catalogue::Figure;
using fallout::Bound;
using fallout::Cover;

constexpr double kYearHours = 8766;  // 365.25 days

// One long line, wrapped when printed. Its section signs take two bytes each in UTF-8, so its
// width has to be counted in characters.
constexpr std::string_view kSources =
    "Sources: The Effects of Nuclear Weapons (1977): arrival §9.91, decay eq. 9.147.1, dose eq. 9.150.1, "
    "latest exit and earliest entry §9.152, from 0.5 to 5000 h (§9.146, §9.150) once the fallout is "
    "complete (§9.148), taken here as complete at its arrival; fission §9.94, terrain §9.95, shelters "
    "Table 9.120. Idealized patterns, for overall planning (§9.101); the best estimate between the "
    "contours is an interpolation of that pattern, not a law. The t^-1.2 decay is an average, measured "
    "exponents ran from -0.9 to -2.0 (§9.151); only a dose-rate meter tells the real rate.";

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). A section sign is two bytes,
// the second a continuation, and counts as 1. With byte counts such lines would break too early
// and columns would not line up.
std::size_t utf8Length(std::string_view text) {
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The words of `text` in lines of at most kFalloutPageColumns, the first
// indented by `first` blanks, the others by `indent`.
std::string wrapped(std::string_view text, std::size_t indent = 0, std::size_t first = 0,
                    std::size_t columns = kFalloutPageColumns) {
    // The line grows word by word and is written out when the next word would pass the limit.
    // Words are not split, so one wider than the limit overruns it.
    std::string out, line(first, ' ');
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t blank = text.find(' ', from);
        const std::string_view word =
            text.substr(from, blank == std::string_view::npos ? text.npos : blank - from);
        from = blank == std::string_view::npos ? text.size() : blank + 1;
        // Two blanks in a row give an empty word; skipping it shrinks a run of blanks to one.
        if (word.empty()) continue;
        if (!line.empty() && utf8Length(line) + 1 + utf8Length(word) > columns) {
            out += line + "\n";
            line = std::string(indent, ' ');
        } else if (!line.empty() && line.find_first_not_of(' ') != std::string::npos) {
            // Reached only when the line already holds a word. After a bare indent a blank would
            // shift the text by one column.
            line += ' ';
        }
        line += word;
    }
    // The last line is still unwritten here. Empty text therefore gives one line too, holding just
    // the first indent.
    return out + line + "\n";
}

// A figure: three significant digits, whole numbers from 1000 on, an
// exponent only below 0.001.
std::string figureText(double v) {
    char text[32];
    const double a = std::fabs(v);
    // Zero would otherwise take the exponent form and read 0.00e+00. Of the three forms, 12345.6
    // gives 12346, 0.5066 gives 0.507 and 0.00045 gives 4.50e-04. The magnitude chooses the form,
    // but v itself is printed, so a minus sign survives.
    if (v == 0) return "0";
    // From 999.5 on, three digits round to 1000: whole numbers, never "1e+03".
    std::snprintf(text, sizeof text, a >= 999.5 ? "%.0f" : a >= 0.001 ? "%.3g" : "%.2e", v);
    return text;
}

// A value given on the command line, as it was given.
std::string givenText(double v) { return plume::plainNumber(v); }

std::string unitWord(std::string_view unit) { return unit.empty() ? "" : " " + std::string(unit); }

// What kind of figure a text is of: it chooses the words of its bound.
enum class Kind { Rate, Dose, Exit, Entry };

// One figure as the page shows it.
struct Shown {
    std::string text;    // the number, or a word: "no limit", "> 1 year", "not yet", "-"
    // Words take part in the order too: "not yet" and "-" carry -1 and come first, "no bound"
    // carries infinity and comes last.
    double value = 0;    // for the order of a range
    // When false, the text stands by itself: it gets no unit and no bound, and inUnits leaves it
    // alone.
    bool number = true;  // a figure the unit and the bound's words go with
    Bound bound = Bound::Exact;
    bool fromHalfHour = false;  // a dose or an exit counted from 0.5 h
    bool extrapolated = false;
    bool uncovered = false;  // a stay wholly before 0.5 h
    bool notYet = false;     // a rate before the arrival
    bool unbounded = false;  // an exit that no bound limits
};

Shown shownRate(const fallout::RateReading& r) {
    Shown s;
    // Tested first, since a time before the arrival also fails the test for whole cover below and
    // would then be shown as a dash.
    if (r.cover == Cover::BeforeArrival) {
        s = {"not yet", -1, false};
        s.notYet = true;
        return s;
    }
    if (r.cover != Cover::Whole) {
        s = {"-", -1, false};
        s.uncovered = true;
        return s;
    }
    s.text = figureText(r.rate.value);
    s.value = r.rate.value;
    s.bound = r.rate.bound;
    s.extrapolated = r.extrapolated;
    return s;
}

Shown shownDose(const fallout::StayDose& d) {
    Shown s;
    if (d.cover == Cover::BeforeHalfHour) {
        s = {"-", -1, false};
        s.uncovered = true;
        return s;
    }
    s.text = figureText(d.dose.value);
    s.value = d.dose.value;
    // When the cover is before the arrival, the dose is shown as exact whatever bound came with
    // it, so no "over" or "under" is put before it.
    s.bound = d.cover == Cover::BeforeArrival ? Bound::Exact : d.dose.bound;
    s.fromHalfHour = d.cover == Cover::FromHalfHour;
    s.extrapolated = d.extrapolated;
    return s;
}

Shown shownTime(const fallout::When& w) {
    Shown s;
    // Settled before hours is read, since there is no time to show. Infinity makes it the high end
    // of a range.
    if (w.refusal == fallout::Refusal::Unbounded) {
        s = {"no bound", INFINITY, false};
        s.unbounded = true;
        return s;
    }
    s.value = w.hours.value;
    s.bound = w.hours.bound;
    s.fromHalfHour = w.fromHalfHour;
    // Both worded cases clear number, so they take no unit and no bound, but value keeps the hours
    // and a range holding them still sorts. A time of exactly 8766 h is still printed as a number.
    if (w.unlimited()) {
        s.text = "no limit";
        s.number = false;
    } else if (w.hours.value > kYearHours) {
        s.text = "> 1 year";
        s.number = false;
    } else {
        s.text = figureText(w.hours.value);
        // Set for plain numbers only. Worded times get no star; note finds them by their text and
        // asks for the same legend line.
        s.extrapolated = w.extrapolated;
    }
    return s;
}

// The marks a table cell carries, and the legend lines they need.
struct Marks {
    bool fromHalfHourDose = false, fromHalfHourExit = false, extrapolated = false, uncovered = false,
         notYet = false, unbounded = false, yearOrNoLimit = false;
};

void note(Marks& marks, const Shown& s, Kind kind) {
    // The or-assignments keep what earlier cells set, so one Marks can gather over many cells. A
    // count from 0.5 h is noted for doses and exits only; an entry has no such mark.
    marks.fromHalfHourDose |= s.fromHalfHour && kind == Kind::Dose;
    marks.fromHalfHourExit |= s.fromHalfHour && kind == Kind::Exit;
    marks.extrapolated |= s.extrapolated;
    marks.uncovered |= s.uncovered;
    marks.notYet |= s.notYet;
    marks.unbounded |= s.unbounded;
    // Compares with the exact words of shownTime, so a change of wording there has to be made here
    // too.
    marks.yearOrNoLimit |= s.text == "no limit" || s.text == "> 1 year";
}

// Low to high by value.
std::pair<Shown, Shown> ordered(const Shown& a, const Shown& b) {
    // Compares value, not text, because the text is rounded and may be a word. Equal values keep
    // the order given. For a shelter the best of the class has the later exit, so a range of exits
    // is turned round here.
    return b.value < a.value ? std::pair{b, a} : std::pair{a, b};
}

// A table cell: ">" and "<" for bounds, "+" for a dose counted from 0.5 h
// (more was received before it), "<" for an exit counted from 0.5 h, "*"
// past 5000 h; a range low-high by value.
std::string cellOf(const Shown& s, Kind kind, Marks& marks) {
    note(marks, s, kind);
    std::string text = s.text;
    // Words take no sign even if their bound is not exact: "no limit" stays as it is.
    if (s.number) {
        const bool early = s.bound == Bound::Before || s.bound == Bound::AtMost;
        const bool late = s.bound == Bound::After || s.bound == Bound::AtLeast;
        if (early) text = "<" + text;
        if (late) text = ">" + text;
    }
    if (s.fromHalfHour && kind == Kind::Dose) text += "+";
    if (s.extrapolated) text += "*";
    return text;
}

// A range's marks once: its bound before it, the others after it.
std::string cellOf(const Shown& a, const Shown& b, Kind kind, Marks& marks) {
    const auto [low, high] = ordered(a, b);
    // Both ends are written in full first. That notes their marks, and it catches ends that look
    // the same after rounding, which then share one cell.
    const std::string l = cellOf(low, kind, marks), h = cellOf(high, kind, marks);
    if (l == h) return l;
    const bool oneBound = low.bound == high.bound;  // read once: clang lets no lambda capture a binding
    // Strips from an end what is written once for the whole range. Two lower bounds of 12 and 126
    // give ">12-126"; with an exact 12 the bounds differ, the sign stays with its own end and the
    // cell reads "12->126". The marks go to a throwaway, as they were noted above.
    const auto bare = [&](const Shown& s) {
        Shown plain = s;
        plain.fromHalfHour = plain.extrapolated = false;
        if (oneBound) plain.bound = Bound::Exact;
        Marks unused;
        return cellOf(plain, kind, unused);
    };
    // A figure with empty text and the shared bound comes out as the sign alone, or as nothing if
    // the bound is exact.
    std::string prefix =
        low.number && low.bound == high.bound ? cellOf(Shown{"", 0, true, low.bound}, kind, marks) : "";
    std::string text = prefix + bare(low) + "-" + bare(high);
    if ((low.fromHalfHour || high.fromHalfHour) && kind == Kind::Dose) text += "+";
    if (low.extrapolated || high.extrapolated) text += "*";
    return text;
}

// The words of a bound before or after a figure in the place's block.
struct BoundWords {
    std::string_view before, after;
};
BoundWords boundWords(Bound bound, Kind kind) {
    // Callers print before and after around the figure, and at least one of them is empty. An exit
    // reads "leave before 3 h" or "3 h or later", while another kind of time with the same bounds
    // reads "by 3 h" or "after 3 h".
    switch (bound) {
    case Bound::AtLeast:
        return {kind == Kind::Rate ? "above " : "over ", ""};
    case Bound::AtMost:
        return {kind == Kind::Rate ? "below " : "under ", ""};
    case Bound::Before:
        return {kind == Kind::Exit ? "leave before " : "by ", ""};
    case Bound::After:
        return {kind == Kind::Exit ? "" : "after ", kind == Kind::Exit ? " or later" : ""};
    case Bound::Exact:
        break;
    }
    return {"", ""};
}

// The figure, or the range of two, in words: "over 9286 rad, counted from
// 0.5 h", "leave before 0.507 h", "21.0-126 rad".
std::string wordsOf(const Shown& a, const std::optional<Shown>& b, Kind kind, std::string_view unit) {
    // Without a second figure both ends are the same one, so the steps below can read low and high
    // in either case.
    Shown low = a, high = a;
    if (b) std::tie(low, high) = ordered(a, *b);
    const auto one = [&](const Shown& s, bool withUnit) {
        if (s.uncovered) return std::string("none, not covered before H+0.5");
        if (s.notYet) return std::string("not yet arrived");
        if (s.unbounded) return std::string("no bound");
        std::string t = s.text;
        if (s.number && withUnit) t += unitWord(unit);
        return t;
    };
    std::string text;
    const BoundWords words = boundWords(low.bound, kind);
    const bool sameBound = low.bound == high.bound && low.number && high.number;
    // Ends that read alike are written once, with the low end's bound words. This is also the path
    // of a single figure.
    if (!b || one(low, true) == one(high, true)) {
        text = (low.number ? std::string(words.before) : "") + one(low, true) +
               (low.number ? std::string(words.after) : "");
    } else if (sameBound) {
        // The bound and the unit are written once around the range: two lower bounds of 12 and 126
        // rad read "over 12-126 rad".
        text = std::string(words.before) + one(low, false) + "-" + one(high, true) + std::string(words.after);
    } else {
        // The bounds differ or one end is a word, so each end keeps its own bound and unit, as in
        // "12 rad to over 126 rad".
        const BoundWords hw = boundWords(high.bound, kind);
        text = (low.number ? std::string(words.before) : "") + one(low, true) +
               (low.number ? std::string(words.after) : "") + " to " +
               (high.number ? std::string(hw.before) : "") + one(high, true) +
               (high.number ? std::string(hw.after) : "");
    }
    const bool fromHalfHour = low.fromHalfHour || high.fromHalfHour;
    if (fromHalfHour)
        text += kind == Kind::Dose ? ", counted from 0.5 h" : ", the dose before 0.5 h not counted";
    if (low.extrapolated || high.extrapolated) text += ", past 5000 h*";
    return text;
}

// Rows of cells in columns two blanks apart, the first to the left, the
// others to the right.
std::vector<std::size_t> widthsOf(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length. The list grows to the longest, and a new column starts at
        // width 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], utf8Length(row[k]));
    }
    return widths;
}

// `align` says each column's side, 'l' for the left, any other letter (or
// none) for the right.
std::string columnsOf(const std::vector<std::vector<std::string>>& rows, std::string_view align) {
    const std::vector<std::size_t> widths = widthsOf(rows);
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            // This cannot go below zero, since the width is the largest found in the same column
            // of these rows.
            const std::string pad(widths[k] - utf8Length(row[k]), ' ');
            // Columns past the end of align go to the right, so an empty align sets them all to
            // the right.
            const bool left = k < align.size() && align[k] == 'l';
            line += (k == 0 ? "" : "  ") + (left ? row[k] + pad : pad + row[k]);
        }
        // Drops the blanks that padding leaves at the end. In a line of blanks alone nothing is
        // found, and npos + 1 is 0, so an empty line remains.
        out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return out;
}

std::string aligned(const std::vector<std::vector<std::string>>& rows) { return columnsOf(rows, "l"); }

// A table's columns: the heading, the unit and one cell a row.
struct Column {
    std::string heading, unit;
    // No longer than the cells of the first column it is printed beside, because that column sets
    // the number of rows.
    std::vector<std::string> cells;
};

// The first column and as many of the others as fit in the page's width,
// table after table.
std::string tables(const Column& first, const std::vector<Column>& columns) {
    std::string out;
    std::size_t k = 0;
    while (k < columns.size()) {
        // Each table repeats the first column at its left, so its width is what the others are
        // added to.
        std::vector<const Column*> chosen{&first};
        std::size_t width = 0;
        for (const Column* c : chosen) width = std::max({utf8Length(c->heading), utf8Length(c->unit), width});
        for (const std::string& cell : first.cells) width = std::max(width, utf8Length(cell));
        while (k < columns.size()) {
            const Column& c = columns[k];
            std::size_t w = std::max(utf8Length(c.heading), utf8Length(c.unit));
            for (const std::string& cell : c.cells) w = std::max(w, utf8Length(cell));
            // The size test lets one column in however wide it is. Without it such a column would
            // not be taken, k would stand still and the outer loop would not end. The 2 is the gap
            // columnsOf puts between columns.
            if (chosen.size() > 1 && width + 2 + w > kFalloutPageColumns) break;
            width += 2 + w;
            chosen.push_back(&c);
            ++k;
        }
        // Two rows more than there are cells, for the heading and the unit, so cell r goes into
        // row r + 2.
        std::vector<std::vector<std::string>> rows(first.cells.size() + 2);
        for (const Column* c : chosen) {
            rows[0].push_back(c->heading);
            rows[1].push_back(c->unit);
            for (std::size_t r = 0; r < c->cells.size(); ++r) rows[r + 2].push_back(c->cells[r]);
        }
        out += (out.empty() ? "" : "\n") + aligned(rows);
    }
    return out;
}

std::string hoursText(double h) { return givenText(h) + " h"; }

std::string lowerUnit(const EffectsResult& effects) {
    // A unit text without "MEGA" counts as kilotons. The plural is dropped only at exactly 1, so
    // half of one is written "0.5 kilotons".
    const bool mega = effects.yieldUnitText.find("MEGA") != std::string::npos;
    return std::string(mega ? "megaton" : "kiloton") + (effects.displayYield == 1.0f ? "" : "s");
}

// The units of the page: the words and the factors from the laws' miles,
// square miles, mph, R/HR and rad, the catalogue's.
struct PageUnits {
    // The words are views, so the catalogue's texts must outlive this struct. Times have no factor
    // because the page gives them in hours whatever the units.
    catalogue::Units units;
    std::string_view rate, dose, length, area, speed;
    double rateFactor, doseFactor, lengthFactor;
};
PageUnits pageUnits(catalogue::Units units) {
    using enum catalogue::Quantity;
    // Filled by position, so the order has to be that of the members.
    return {units,
            catalogue::unitText(Rate, units),
            catalogue::unitText(Dose, units),
            catalogue::unitText(Length, units),
            catalogue::unitText(Area, units),
            catalogue::unitText(Speed, units),
            catalogue::factor(Rate, units),
            catalogue::factor(Dose, units),
            catalogue::factor(Length, units)};
}

// A value given in the units asked for, from its value in the laws' units:
// as it was given (its conversion there and back is undone to 12 digits).
std::string givenIn(double lawValue, double factor) {
    // A distance of 5 km kept in miles may come back from the multiplication as 4.9999999999999;
    // twelve digits print it as 5 again. With a factor of 1 there was no conversion to undo.
    if (factor == 1) return givenText(lawValue);
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", lawValue * factor);
    return text;
}

// The labels of the figures asked for.
struct Asked {
    // A label stays empty when its figure was not asked for. The point's rows and the table
    // headings both use these.
    std::string rate, dose, exit, entry, below;
};
Asked labels(const FalloutRequest& request, const PageUnits& u) {
    Asked a;
    if (request.timeHours) a.rate = "Rate at " + hoursText(*request.timeHours);
    // A stay without an end has infinity as its end: from 2 h on it reads "Dose 2 h on", while one
    // that ends at 10 h reads "Dose 2-10 h".
    if (request.stay)
        a.dose = std::isinf(request.stay->endHours) ? "Dose " + hoursText(request.stay->startHours) + " on"
                                                    : "Dose " + givenText(request.stay->startHours) + "-" +
                                                          hoursText(request.stay->endHours);
    if (request.doseLimitR) a.exit = "Latest exit";
    if (request.stayForHours) a.entry = "Entry for " + hoursText(*request.stayForHours);
    if (request.rateBelowRPerHr)
        a.below = "Below " + givenIn(*request.rateBelowRPerHr, u.rateFactor) + " " + std::string(u.rate);
    return a;
}

using Rows = std::vector<std::vector<std::string>>;

// A rate or a dose in the units of the page.
Shown inUnits(Shown s, double factor) {
    // Words pass unchanged and keep their place in the order. A number is rounded again from
    // value, not from its rounded text: 1234.6 at a factor of 0.01 becomes 12.3.
    if (!s.number || factor == 1) return s;
    s.value *= factor;
    s.text = figureText(s.value);
    return s;
}

// The rows of a place's figures asked for: the figure in words, and, for a
// point within the band, the band's range beside it.
void figureRows(const FalloutRequest& request, const Asked& asked, const answer::RateFigures& f,
                const answer::RateFigures* f2, const answer::RateFigures* low,
                const answer::RateFigures* high, const std::string& indent, const PageUnits& u, Rows& rows) {
    // Writes the row of one question. shown makes a Shown of the reading, and get points to the
    // optional member of RateFigures that holds it. That member is dereferenced, so it has to be
    // filled whenever the request asks the question.
    const auto row = [&](const std::string& label, auto shown, auto get, Kind kind, std::string_view unit) {
        const double factor = kind == Kind::Rate ? u.rateFactor : kind == Kind::Dose ? u.doseFactor : 1;
        const auto of = [&](const answer::RateFigures* x) { return inUnits(shown(*(x->*get)), factor); };
        std::vector<std::string> r{
            indent + label, wordsOf(of(&f), f2 ? std::optional<Shown>(of(f2)) : std::nullopt, kind, unit)};
        // The band needs both of its ends; without them the row stays at two cells.
        if (low && high) r.push_back(wordsOf(of(low), of(high), kind, unit));
        rows.push_back(std::move(r));
    };
    using RF = answer::RateFigures;
    // The same order as the questions in tipTables, so rows and columns run alike. The time when
    // the rate falls below a value takes the entry kind, so its bound reads "by" or "after" and
    // not "leave before".
    if (request.timeHours) row(asked.rate, shownRate, &RF::atTime, Kind::Rate, u.rate);
    if (request.stay) row(asked.dose, shownDose, &RF::stay, Kind::Dose, u.dose);
    if (request.doseLimitR) row(asked.exit, shownTime, &RF::exit, Kind::Exit, "h");
    if (request.stayForHours) row(asked.entry, shownTime, &RF::entry, Kind::Entry, "h");
    if (request.rateBelowRPerHr) row(asked.below, shownTime, &RF::rateBelow, Kind::Entry, "h");
}

std::vector<FalloutRow> rowsOfPoint(const FalloutRequest& request, const PointAnswer& a,
                                    catalogue::Units units = {}) {
    const PageUnits u = pageUnits(units);
    const Asked asked = labels(request, u);
    // holding has three cases: absent beyond the outermost contour, 0 inside the innermost, above
    // 0 between two contours. Only the last has a contour on either side and so a band.
    const bool banded = a.holding && *a.holding > 0;
    const auto rate = [&](double r) { return figureText(r * u.rateFactor); };
    const Shown estimate{rate(a.estimate.outdoors.r1.value), 0, true, a.estimate.outdoors.r1.bound};
    Rows rows;
    std::vector<std::string> h1{"  H+1 rate", wordsOf(estimate, std::nullopt, Kind::Rate, u.rate)};
    if (banded)
        h1.push_back(rate(a.bandLow.outdoors.r1.value) + "-" + rate(a.bandHigh.outdoors.r1.value) + " " +
                     std::string(u.rate));
    rows.push_back(std::move(h1));
    rows.push_back(
        {"  Arrival", a.arrivalH == 0 ? "0 h, within the cloud's radius" : figureText(a.arrivalH) + " h"});
    figureRows(request, asked, a.estimate.outdoors, nullptr, banded ? &a.bandLow.outdoors : nullptr,
               banded ? &a.bandHigh.outdoors : nullptr, "  ", u, rows);
    // Testing best stands for worst as well, so the two must be set together. The band runs from
    // the best shelter at the low contour to the worst at the high one, which spans the class and
    // the band at once.
    if (request.shelter && a.estimate.best) {
        rows.push_back({"  In " + request.shelterName});
        figureRows(request, asked, *a.estimate.best, &*a.estimate.worst, banded ? &*a.bandLow.best : nullptr,
                   banded ? &*a.bandHigh.worst : nullptr, "    ", u, rows);
    }
    std::vector<FalloutRow> out;
    for (auto& r : rows) {
        // The shelter's own line has one cell and a row without a band has two. Filling up to
        // three lets the cells be read by index.
        r.resize(3);
        out.push_back({r[0], r[1], r[2]});
    }
    return out;
}

std::string pointBlock(const FalloutRequest& request, const FalloutAnswer& answer, const PageUnits& u) {
    // Needs the point to be present; falloutPage tests for it before the call.
    const PointAnswer& a = *answer.point;
    const plume::PlumePoint& p = a.place;
    // The distances as given, or placed from the map.
    const std::string unit = " " + std::string(u.length) + " ";
    // Gives the size only, as the sign goes into the words upwind, downwind, left and right. A
    // place from the map is a computed result and is rounded to three digits; given distances are
    // repeated as they were given.
    const auto length = [&](double miles) {
        const double v = std::fabs(miles);
        return (a.at ? figureText(v * u.lengthFactor) : givenIn(v, u.lengthFactor)) + unit;
    };
    std::string where =
        "The point, " + length(p.downwindMiles) + (p.downwindMiles < 0 ? "upwind" : "downwind");
    if (p.crosswindMiles == 0) {
        where += " on the axis";
    } else {
        where +=
            " and " + length(p.crosswindMiles) + (p.crosswindMiles < 0 ? "left" : "right") + " of the axis";
    }
    if (a.at) where += " (" + plume::plainNumber(a.at->lat) + ", " + plume::plainNumber(a.at->lon) + ")";
    std::string out = wrapped(where);

    const bool banded = a.holding && *a.holding > 0;
    Rows rows;
    // The empty label marks this as the heading row, and the narrow layout below recognizes it by
    // that.
    if (banded) rows.push_back({"", "Best estimate", "Band between the contours"});
    for (FalloutRow& r : rowsOfPoint(request, a, u.units)) {
        std::vector<std::string> cells{r.label, r.estimate};
        if (banded && !r.band.empty()) cells.push_back(r.band);
        rows.push_back(std::move(cells));
    }
    // A row too wide for the page puts its band on a line of its own.
    const std::vector<std::size_t> widths = widthsOf(rows);
    // The sum counts a gap after the last column too, so the limit it is compared with is raised
    // by the same 2.
    std::size_t width = 0;
    for (const std::size_t w : widths) width += w + 2;
    if (width > kFalloutPageColumns + 2 && banded) {
        // Each row with a band becomes two: the label with its estimate, then the band under an
        // empty label. The heading row adds only its first half, which is erased again because a
        // sentence in brackets takes its place.
        Rows narrow;
        for (const auto& r : rows) {
            narrow.push_back({r[0], r.size() > 1 ? r[1] : ""});
            if (r.size() > 2 && !r[2].empty() && r[0] != "")
                narrow.push_back({"", (r[0].empty() ? "" : "band ") + r[2]});
        }
        narrow.erase(narrow.begin(), narrow.begin() + 1);  // the headings
        out += "  (best estimate; below each, the band between the contours)\n";
        rows = std::move(narrow);
    }
    for (auto& r : rows) r.resize(std::max<std::size_t>(r.size(), 2));
    const std::vector<std::size_t> columnWidths = widthsOf(rows);
    std::string block;
    for (const auto& r : rows) {
        std::string line;
        // The cells before the last are padded, which makes the length of line the column where
        // the last cell starts. The last is wrapped into what is left of the page instead.
        for (std::size_t k = 0; k + 1 < r.size(); ++k)
            line += r[k] + std::string(columnWidths[k] - utf8Length(r[k]), ' ') + "  ";
        // The last cell wrapped to the page, its lines under its start.
        const std::size_t at = utf8Length(line);
        const std::string last = wrapped(r.back(), at, 0, kFalloutPageColumns - at);
        std::string text = line + last;
        // Puts blanks before each line after the first. A newline counts only if text follows it,
        // so nothing is added after the closing one.
        for (std::size_t nl = text.find('\n'); nl + 1 < text.size(); nl = text.find('\n', nl + 1))
            text.insert(nl + 1, std::string(at, ' '));
        // wrapped() indented the continuation itself: keep one indent only.
        std::string trimmed;
        std::size_t from = 0;
        bool first = true;
        // The text ends in a newline, so the search finds one on each turn. A continuation line
        // now starts with twice as many blanks as it needs: if the cell starts at 20 there are 40,
        // and 20 are erased.
        while (from < text.size()) {
            const std::size_t nl = text.find('\n', from);
            std::string piece = text.substr(from, nl - from);
            if (!first && piece.size() >= 2 * at) piece.erase(0, at);
            piece = piece.substr(0, piece.find_last_not_of(' ') + 1);
            trimmed += piece + "\n";
            from = nl + 1;
            first = false;
        }
        block += trimmed;
    }
    out += block;
    // An absent holding does not compare equal to 0, so at most one of this note and the next is
    // written, and a point with a band gets neither.
    if (a.holding == 0)
        out +=
            wrapped("Inside the innermost contour the band has no upper rate: each figure is a bound.", 4, 4);
    if (!a.holding)
        out +=
            wrapped("Beyond the outermost contour the rate is below its rate: each figure is a bound.", 4, 4);
    if (request.shelter && a.estimate.best)
        out += wrapped(
            "Shelter ranges run low-high by value between the best and the worst of the "
            "class: the best has the lower rate and dose and the later exit.",
            4, 4);
    return out;
}

std::string decayBlock(const PointAnswer& a, const PageUnits& u) {
    // These labels are matched with the decay readings by index, so they must keep the same order
    // and be at least as many.
    static constexpr const char* kAfter[] = {"1 h",  "2 h",  "3 h",    "6 h",     "12 h",
                                             "24 h", "48 h", "1 week", "2 weeks", "1 month"};
    const Bound bound = a.estimate.outdoors.r1.bound;
    const bool banded = a.holding && *a.holding > 0;
    // The bound is the same down the estimate's column, so the heading states it once and the
    // cells drop their signs.
    Rows rows{{"    After", bound == Bound::AtLeast  ? "Above"
                            : bound == Bound::AtMost ? "Below"
                                                     : "Estimate"}};
    if (banded) {
        rows[0].push_back("Band low");
        rows[0].push_back("Band high");
    }
    // Not passed on, so this table adds nothing to the legend.
    Marks unused;
    const auto cell = [&](const fallout::RateReading& reading) {
        Shown s = inUnits(shownRate(reading), u.rateFactor);
        s.bound = Bound::Exact;  // the heading says it
        return cellOf(s, Kind::Rate, unused);
    };
    for (std::size_t k = 0; k < a.decay.size(); ++k) {
        std::vector<std::string> r{std::string("    ") + kAfter[k], cell(a.decay[k])};
        if (banded) {
            r.push_back(cell(a.decayLow[k]));
            r.push_back(cell(a.decayHigh[k]));
        }
        rows.push_back(std::move(r));
    }
    return "  The dose rate there, " + std::string(u.rate) + ", after the burst:\n" + aligned(rows);
}

std::string legend(const Marks& m) {
    // Writes a line only for a mark that is set, so without marks the result is empty. The signs
    // explained here are those cellOf writes, and the two have to change together.
    std::string out;
    if (m.fromHalfHourDose)
        out += wrapped(
            "+ counted from 0.5 h: the part of the stay before it lies outside the laws, so more was "
            "received than this.",
            2);
    if (m.fromHalfHourExit)
        out += wrapped(
            "< an exit counted from 0.5 h: the dose before it is not counted, so leave before this.", 2);
    if (m.uncovered)
        out += wrapped("- the stay lies wholly before 0.5 h: not covered by the laws, not 0.", 2);
    if (m.notYet) out += wrapped("not yet: the fallout has not arrived by then.", 2);
    if (m.unbounded) out += wrapped("no bound: the open end of the band leaves that side unlimited.", 2);
    if (m.extrapolated || m.yearOrNoLimit)
        out += wrapped(
            "* later than 5000 h: the decay law carried past its range; so are \"> 1 year\" and "
            "\"no limit\" (a budget the dose never reaches).",
            2);
    return out;
}

std::string tipTables(const FalloutRequest& request, const EffectsResult& effects,
                      const FalloutAnswer& answer, const std::array<float, kContourCount>& areaSquareMiles,
                      const Asked& asked, const PageUnits& u, Marks& marks) {
    Column first{"Contour", "", {}};
    // Each contour by the pattern's own H+1 rate, in the page's unit.
    for (int i = 0; i < kContourCount; ++i)
        first.cells.push_back(u.rateFactor == 1
                                  ? plume::contourName(i)
                                  : figureText(kContourRates[i] * u.rateFactor) + " " + std::string(u.rate));
    // With a factor of 1 the adjusted H+1 rate would repeat the rate that names the contour, so
    // its column is left out, both here and where the cells are filled.
    const double factor = request.rateFactor();
    std::vector<Column> outdoors;
    if (factor != 1) outdoors.push_back({"H+1 rate", std::string(u.rate), {}});
    outdoors.push_back({"Tip", std::string(u.length), {}});
    outdoors.push_back({"Area", std::string(u.area), {}});
    outdoors.push_back({"Arrival", "h", {}});
    using RF = answer::RateFigures;
    // One entry for each question a request can ask, with its heading and the way to its figure.
    // The loops that make headings and cells skip the same entries, which keeps each cell under
    // its own heading.
    struct Asking {
        bool asked;
        std::string heading, unit;
        Kind kind;
        // A plain function pointer, so the lambdas given for it cannot capture anything.
        std::optional<Shown> (*of)(const RF&);
        double factor;  // into the page's units
    };
    const Asking asking[] = {
        {bool(request.timeHours), asked.rate, std::string(u.rate), Kind::Rate,
         [](const RF& f) { return f.atTime ? std::optional(shownRate(*f.atTime)) : std::nullopt; },
         u.rateFactor},
        {bool(request.stay), asked.dose, std::string(u.dose), Kind::Dose,
         [](const RF& f) { return f.stay ? std::optional(shownDose(*f.stay)) : std::nullopt; }, u.doseFactor},
        {bool(request.doseLimitR), asked.exit, "h", Kind::Exit,
         [](const RF& f) { return f.exit ? std::optional(shownTime(*f.exit)) : std::nullopt; }, 1},
        {bool(request.stayForHours), asked.entry, "h", Kind::Entry,
         [](const RF& f) { return f.entry ? std::optional(shownTime(*f.entry)) : std::nullopt; }, 1},
        {bool(request.rateBelowRPerHr), asked.below, "h", Kind::Entry,
         [](const RF& f) { return f.rateBelow ? std::optional(shownTime(*f.rateBelow)) : std::nullopt; }, 1},
    };
    for (const Asking& k : asking)
        if (k.asked) outdoors.push_back({k.heading, k.unit, {}});
    std::vector<Column> sheltered;
    if (request.shelter)
        for (const Asking& k : asking)
            if (k.asked) sheltered.push_back({k.heading, k.unit, {}});

    for (int i = 0; i < kContourCount; ++i) {
        const TipAnswer& tip = answer.tips[std::size_t(i)];
        // c, and s for the shelter, walk the columns in the order they were added. A column added
        // above needs its cell here at the same place, or the later cells land under the wrong
        // headings.
        std::size_t c = 0;
        if (factor != 1) outdoors[c++].cells.push_back(figureText(kContourRates[i] * factor * u.rateFactor));
        // The namespace is spelled out because the inUnits for a Shown is nearer in scope and
        // hides the one that takes a Figure.
        outdoors[c++].cells.push_back(figureText(kestravo::inUnits(
            Figure::ContourDownwind, effects.falloutContours[std::size_t(i)].downwindMiles, u.units)));
        outdoors[c++].cells.push_back(
            figureText(kestravo::inUnits(Figure::ContourArea, areaSquareMiles[std::size_t(i)], u.units)));
        outdoors[c++].cells.push_back(figureText(tip.arrivalH));
        std::size_t s = 0;
        for (const Asking& k : asking) {
            if (!k.asked) continue;
            // Both the reading and, for a shelter, best and worst are dereferenced, so each tip
            // must hold a figure for whatever was asked.
            const auto of = [&](const RF& f) { return inUnits(*k.of(f), k.factor); };
            outdoors[c++].cells.push_back(cellOf(of(tip.figures.outdoors), k.kind, marks));
            if (request.shelter)
                sheltered[s++].cells.push_back(
                    cellOf(of(*tip.figures.best), of(*tip.figures.worst), k.kind, marks));
        }
    }
    std::string out = "At each contour's downwind tip, the place on it that fallout reaches last:\n" +
                      tables(first, outdoors);
    // There are no sheltered columns without a shelter, nor when a shelter is named but none of
    // the questions was asked.
    if (!sheltered.empty())
        out += "\nIn " + request.shelterName + ", the best to the worst of the class, low-high by value:\n" +
               tables(first, sheltered);
    return out;
}

}  // namespace

std::vector<FalloutRow> pointRows(const FalloutRequest& request, const PointAnswer& point,
                                  catalogue::Units units) {
    // Hands out the rows before any layout: labels keep their leading blanks, and a missing band
    // is an empty string.
    return rowsOfPoint(request, point, units);
}

std::string rateWords(const fallout::Bounded& rate, catalogue::Units units) {
    const PageUnits u = pageUnits(units);
    return wordsOf(Shown{figureText(rate.value * u.rateFactor), 0, true, rate.bound}, std::nullopt,
                   Kind::Rate, u.rate);
}

std::string rateWords(const fallout::RateReading& reading, catalogue::Units units) {
    // Goes through shownRate, so unlike the overload above this one can also say "not yet arrived"
    // or that the time is not covered.
    const PageUnits u = pageUnits(units);
    return wordsOf(inUnits(shownRate(reading), u.rateFactor), std::nullopt, Kind::Rate, u.rate);
}

std::string lengthWords(double miles, catalogue::Units units) {
    if (units.system == catalogue::Units::System::Metric)
        return figureText(miles * catalogue::factor(catalogue::Quantity::Length, units)) + " km";
    return figureText(miles) + (miles == 1 ? " mile" : " miles");
}

std::string placeWords(const plume::PlumePoint& p, catalogue::Units units) {
    // The sign of a distance picks the word, its size gives the figure. Exactly 0 across reads "on
    // the axis", while 0 along counts as downwind.
    const std::string along =
        lengthWords(std::fabs(p.downwindMiles), units) + (p.downwindMiles < 0 ? " upwind" : " downwind");
    if (p.crosswindMiles == 0) return along + " on the axis";
    return along + " and " + lengthWords(std::fabs(p.crosswindMiles), units) +
           (p.crosswindMiles < 0 ? " left" : " right") + " of the axis";
}

std::string falloutFigureText(double v) { return figureText(v); }

std::string pageWrapped(std::string_view text, std::size_t indent, std::size_t first) {
    return wrapped(text, indent, first);
}

std::string pageColumns(const std::vector<std::vector<std::string>>& rows, std::string_view align) {
    return columnsOf(rows, align);
}

std::string yieldWords(const EffectsResult& effects) {
    return plume::plainNumber(effects.displayYield) + " " + lowerUnit(effects);
}

std::string windspeedWords(const Scenario& scenario, catalogue::Units units) {
    return plume::plainNumber(kestravo::inUnits(Figure::Windspeed, scenario.windMph, units)) + " " +
           std::string(catalogue::unitText(catalogue::Quantity::Speed, units));
}

std::string falloutPage(const FalloutRequest& request, const Scenario& scenario, const EffectsResult& effects,
                        const FalloutAnswer& answer, const std::array<float, kContourCount>& areaSquareMiles,
                        catalogue::Units units) {
    // Worked out once and handed to the blocks, so the point and the tables use the same words and
    // factors.
    const PageUnits u = pageUnits(units);
    const Asked asked = labels(request, u);
    std::string out = "Fallout over time: " + yieldWords(effects) + ", windspeed " +
                      windspeedWords(scenario, units) + "\n\n";
    out += wrapped("H+1 rates of the early fallout table times the fission fraction " +
                   givenText(request.fissionFraction) + " and the terrain factor " +
                   givenText(request.terrainFactor) + ".");
    // One line for each question set in the request; with none set and no shelter nothing is
    // printed here.
    std::vector<std::string> lines;
    if (request.timeHours)
        lines.push_back("dose rate at " + hoursText(*request.timeHours) + " after the burst");
    if (request.stay)
        lines.push_back(
            "stay from " + hoursText(request.stay->startHours) + " to " +
            (std::isinf(request.stay->endHours) ? std::string("no end") : hoursText(request.stay->endHours)) +
            ", from the arrival at the earliest");
    if (request.doseLimitR)
        lines.push_back("dose limit " + givenIn(*request.doseLimitR, u.doseFactor) + " " +
                        std::string(u.dose));
    if (request.stayForHours)
        lines.push_back("earliest entry for a stay of " + hoursText(*request.stayForHours) +
                        " within the limit");
    if (request.rateBelowRPerHr)
        lines.push_back("when the rate falls below " + givenIn(*request.rateBelowRPerHr, u.rateFactor) + " " +
                        std::string(u.rate));
    if (request.shelter) {
        // Equal ends mean a single transmission, written once and without the words about best and
        // worst.
        const double lo = request.shelter->low, hi = request.shelter->high;
        lines.push_back("shelter " + request.shelterName + ", transmission " + figureText(lo) +
                        (lo == hi ? "" : "-" + figureText(hi) + ", best to worst of the class"));
    }
    for (const std::string& line : lines) out += wrapped("- " + line, 2);
    // Filled first by the point, if there is one, and then by tipTables; legend reads it last.
    Marks marks;
    if (answer.point) {
        out += "\n" + pointBlock(request, answer, u) + decayBlock(*answer.point, u);
        // Visits up to nine sets of figures: the estimate and both ends of the band, each
        // outdoors, at best and at worst. Absent ones come as null and are skipped. Nothing is
        // written here; the figures are read again for their marks alone.
        for (const answer::ShelteredFigures* f :
             {&answer.point->estimate, &answer.point->bandLow, &answer.point->bandHigh})
            for (const answer::RateFigures* r :
                 {&f->outdoors, f->best ? &*f->best : nullptr, f->worst ? &*f->worst : nullptr}) {
                if (r == nullptr) continue;
                if (r->stay) note(marks, shownDose(*r->stay), Kind::Dose);
                // The three members share one type, so the address tells which of them is the
                // exit, and with it the kind.
                for (const auto* w : {&r->exit, &r->entry, &r->rateBelow})
                    if (*w) note(marks, shownTime(**w), w == &r->exit ? Kind::Exit : Kind::Entry);
            }
        // The block says its marks in words; only the "*" of a late time is left to the legend.
        marks = Marks{false, false, marks.extrapolated, false, false, false, marks.yearOrNoLimit};
    }
    // Has to come before the legend, since its cells add their marks to those kept from the point.
    out += "\n" + tipTables(request, effects, answer, areaSquareMiles, asked, u, marks);
    out += legend(marks);
    std::string sources(kSources);
    if (const std::string_view grays = unitsSource(units); !grays.empty())
        sources += " " + std::string(grays) + ".";
    out += "\n" + wrapped(sources) + "\f\n";
    return out;
}

}  // namespace kestravo
